#include "PersistedScanCoding.h"

#include "JSONCoding.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>

namespace PersistedScanCoding {

namespace {

using Json = nlohmann::json;

const std::string titleKey = "title";
const std::string contentsKey = "contents";
const std::string dateKey = "date";

// Reads scans straight from the JSON text, without building a document first: the lists are read
// whole at every appearance of several screens. All or nothing, as a document reader would be:
// the first missing key, value of another type or syntax error fails the whole text.
class ScanListReader final : public nlohmann::json_sax<Json> {
public:
    // `wrapperKey`: the list stands under this key of a top-level object; empty: it is the top level.
    explicit ScanListReader(std::string wrapperKey) : wrapperKey(std::move(wrapperKey)) {}

    std::optional<QList<PersistedScan>> result() const {
        return failed || !listSeen ? std::nullopt : std::optional(scans);
    }

    bool null() override { return scalar(); }
    bool boolean(bool) override { return scalar(); }
    bool number_integer(number_integer_t value) override { return number(double(value)); }
    bool number_unsigned(number_unsigned_t value) override { return number(double(value)); }
    bool number_float(number_float_t value, const string_t &) override { return number(value); }
    bool binary(binary_t &) override { return scalar(); }

    bool string(string_t &value) override {
        if (inScanField() && (field == Field::Title || field == Field::Contents)) {
            (field == Field::Title ? title : contents) =
                QString::fromUtf8(value.data(), qsizetype(value.size()));
            seen |= field == Field::Title ? 1 : 2;
            return true;
        }
        return scalar();
    }

    bool start_object(std::size_t) override {
        if (!begin(true))
            return false;
        if (inList && depth == listDepth()) { // a scan starts
            seen = 0;
            field = Field::Other;
        }
        ++depth;
        return true;
    }

    bool end_object() override {
        --depth;
        if (inList && depth == listDepth()) { // a scan ends
            if (seen != 7)
                return fail();
            scans.append(PersistedScan{title, contents, Date(date)});
        }
        return true;
    }

    bool start_array(std::size_t) override {
        if (!begin(false))
            return false;
        if (wrapperKey.empty() ? depth == 0 : depth == 1 && atWrapperKey) {
            inList = true;
            listSeen = true;
            scans.clear(); // a repeated key: the last one counts
        }
        ++depth;
        return true;
    }

    bool end_array() override {
        --depth;
        if (inList && depth == listDepth() - 1)
            inList = false;
        return true;
    }

    bool key(string_t &name) override {
        if (depth == 1 && !wrapperKey.empty())
            atWrapperKey = name == wrapperKey;
        else if (inList && depth == listDepth() + 1)
            field = name == titleKey      ? Field::Title
                    : name == contentsKey ? Field::Contents
                    : name == dateKey     ? Field::Date
                                          : Field::Other;
        return true;
    }

    bool parse_error(std::size_t, const std::string &, const Json::exception &) override { return fail(); }

private:
    enum class Field { Title, Contents, Date, Other };

    int listDepth() const { return wrapperKey.empty() ? 1 : 2; }
    bool inScanField() const { return inList && depth == listDepth() + 1; }
    bool fail() {
        failed = true;
        return false;
    }

    // A value starts: checks that it is one the structure allows where it stands.
    bool begin(bool isObject) {
        if (depth == 0) // the top level: an object around the list, or the list
            return wrapperKey.empty() ? (isObject ? fail() : true) : (isObject ? true : fail());
        if (!wrapperKey.empty() && depth == 1 && atWrapperKey)
            return isObject ? fail() : true; // the list itself
        if (inList && depth == listDepth())
            return isObject ? true : fail(); // every element is a scan
        if (inScanField() && field != Field::Other)
            return fail(); // a title, contents or date that is an object or array
        return true;       // inside a value nobody reads
    }

    // A scalar that is neither a scan's text nor its date.
    bool scalar() {
        if (depth == 0 || (!wrapperKey.empty() && depth == 1 && atWrapperKey))
            return fail(); // a top level or a list that is no list
        if (inList && depth == listDepth())
            return fail(); // an element that is no scan
        if (inScanField() && field != Field::Other)
            return fail(); // a scan's field of the wrong type
        return true;
    }

    bool number(double value) {
        if (inScanField() && field == Field::Date) {
            date = value;
            seen |= 4;
            return true;
        }
        return scalar();
    }

    const std::string wrapperKey;
    int depth = 0;
    bool atWrapperKey = false;
    bool inList = false;
    bool listSeen = false;
    bool failed = false;
    Field field = Field::Other;
    int seen = 0; // bits: title, contents, date
    QString title;
    QString contents;
    double date = 0;
    QList<PersistedScan> scans;
};

// One member of a scan: its key, then its value, each in the stores' one JSON form.
void appendMember(std::string &out, const std::string &key, bool first = false) {
    if (!first)
        out += ',';
    JSONCoding::appendString(out, key);
    out += ':';
}

} // namespace

QByteArray encodeArray(const QList<PersistedScan> &scans) {
    std::string out = "[";
    for (const PersistedScan &scan : scans) {
        const double seconds = scan.date.timeIntervalSinceReferenceDate;
        if (!std::isfinite(seconds))
            throw std::domain_error("a date that is not a finite number cannot be encoded");
        if (out.size() > 1)
            out += ',';
        out += '{';
        appendMember(out, titleKey, true);
        JSONCoding::appendString(out, scan.title.toStdString());
        appendMember(out, contentsKey);
        JSONCoding::appendString(out, scan.contents.toStdString());
        appendMember(out, dateKey);
        JSONCoding::appendNumber(out, seconds);
        out += '}';
    }
    out += ']';
    return QByteArray::fromStdString(out);
}

std::optional<QList<PersistedScan>> decode(const QByteArray &data, const std::string &wrapperKey) {
    ScanListReader reader(wrapperKey);
    Json::sax_parse(data.cbegin(), data.cend(), &reader);
    return reader.result();
}

} // namespace PersistedScanCoding
