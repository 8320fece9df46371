#include "RemoteConfigState.h"

#include "JSONCoding.h"

#include <QHash>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;
using Values = RemoteConfigState::Values;

// Pairs in the order their keys first came; a key that comes again gives its pair the new value.
template <typename T> class Ordered {
public:
    void set(QString key, T value) {
        if (const auto found = index.constFind(key); found != index.cend()) {
            pairs[*found].second = std::move(value);
            return;
        }
        index.insert(key, pairs.size());
        pairs.append({std::move(key), std::move(value)});
    }
    QList<std::pair<QString, T>> take() { return std::move(pairs); }

private:
    QList<std::pair<QString, T>> pairs;
    QHash<QString, qsizetype> index;
};
using OrderedValues = Ordered<QString>;

// Reads a JSON object member by member as the parser meets them: every text member of the top
// level, every number, and for each member that is an object its text members. Objects keep their
// members' order without the quadratic look-ups of an order-keeping document.
class TopLevelReader final : public nlohmann::json_sax<Json> {
public:
    struct Member {
        enum class Kind { Text, Number, Object, Other } kind = Kind::Other;
        QString text;
        double number = 0;
        std::optional<Values> object; // none when one of its members is not a text
    };

    bool isObject = false;
    Ordered<Member> members;

    bool null() override { return value(Member{}); }
    bool boolean(bool) override { return value(Member{}); }
    bool number_integer(number_integer_t v) override { return number(double(v)); }
    bool number_unsigned(number_unsigned_t v) override { return number(double(v)); }
    bool number_float(number_float_t v, const string_t &) override { return number(v); }
    bool binary(binary_t &) override { return value(Member{}); }
    bool string(string_t &v) override {
        if (depth == 2) {
            if (nested)
                nested->set(std::move(nestedKey), QString::fromStdString(v));
            return true;
        }
        Member member;
        member.kind = Member::Kind::Text;
        member.text = QString::fromStdString(v);
        return value(std::move(member));
    }
    bool key(string_t &k) override {
        if (depth == 1)
            memberKey = QString::fromStdString(k);
        else if (depth == 2)
            nestedKey = QString::fromStdString(k);
        return true;
    }
    bool start_object(std::size_t) override {
        ++depth;
        if (depth == 1)
            isObject = true;
        else if (depth == 2)
            nested.emplace();
        else if (depth == 3)
            nested.reset(); // an object inside a member object: that member is not all texts
        return true;
    }
    bool end_object() override {
        if (depth == 2) {
            Member member;
            member.kind = Member::Kind::Object;
            if (nested)
                member.object = nested->take();
            nested.reset();
            --depth;
            return value(std::move(member));
        }
        --depth;
        return true;
    }
    bool start_array(std::size_t) override {
        if (depth == 0)
            return false; // not an object: nothing more to read
        if (depth == 2)
            nested.reset();
        ++depth;
        return true;
    }
    bool end_array() override {
        --depth;
        return depth == 1 ? value(Member{}) : true;
    }
    bool parse_error(std::size_t, const std::string &, const Json::exception &) override { return false; }

private:
    bool number(double v) {
        Member member;
        member.kind = Member::Kind::Number;
        member.number = v;
        return value(std::move(member));
    }
    // A value met at the current depth.
    bool value(Member member) {
        if (depth == 0)
            return false; // a top level that is not an object
        if (depth == 1)
            members.set(std::move(memberKey), std::move(member));
        else if (depth == 2)
            nested.reset(); // a member object holding something other than text
        return true;
    }
    int depth = 0;
    QString memberKey;
    QString nestedKey;
    std::optional<OrderedValues> nested; // the texts of the member object being read
};

std::optional<TopLevelReader> read(const QByteArray &json) {
    TopLevelReader reader;
    if (!Json::sax_parse(json.cbegin(), json.cend(), &reader) || !reader.isObject)
        return std::nullopt;
    return reader;
}

void appendText(std::string &out, const QString &text) {
    JSONCoding::appendString(out, text.toStdString());
}

void appendObject(std::string &out, const Values &values) {
    out += '{';
    bool first = true;
    for (const auto &[key, value] : values) {
        if (!first)
            out += ',';
        first = false;
        appendText(out, key);
        out += ':';
        appendText(out, value);
    }
    out += '}';
}

} // namespace

std::optional<Values> RemoteConfigState::decodeValues(const QByteArray &json) {
    std::optional<TopLevelReader> reader = read(json);
    if (!reader)
        return std::nullopt;
    auto members = reader->members.take();
    Values values;
    values.reserve(members.size());
    for (auto &[key, member] : members) {
        if (member.kind != TopLevelReader::Member::Kind::Text)
            return std::nullopt;
        values.append({std::move(key), std::move(member.text)});
    }
    return values;
}

std::optional<RemoteConfigState> RemoteConfigState::decode(const QByteArray &json) {
    std::optional<TopLevelReader> reader = read(json);
    if (!reader)
        return std::nullopt;
    using Kind = TopLevelReader::Member::Kind;
    RemoteConfigState state;
    auto members = reader->members.take();
    for (auto &[key, member] : members) {
        if (key == QLatin1String("active") && member.kind == Kind::Object)
            state.active = member.object.value_or(Values{});
        else if (key == QLatin1String("fetched") && member.kind == Kind::Object)
            state.fetched = std::move(member.object);
        else if (key == QLatin1String("fetchTime") && member.kind == Kind::Number)
            state.fetchTime = member.number;
        else if (key == QLatin1String("fetchSource") && member.kind == Kind::Text)
            state.fetchSource = std::move(member.text);
    }
    return state;
}

QByteArray RemoteConfigState::encode() const {
    std::string out = "{\"active\":";
    appendObject(out, active);
    if (fetched) {
        out += ",\"fetched\":";
        appendObject(out, *fetched);
    }
    out += ",\"fetchTime\":";
    JSONCoding::appendNumber(out, fetchTime);
    out += ",\"fetchSource\":";
    appendText(out, fetchSource);
    out += '}';
    return QByteArray::fromStdString(out);
}
