#include "PersistedScanCoding.h"

#include <cmath>
#include <stdexcept>

namespace PersistedScanCoding {

namespace {

const std::string titleKey = "title";
const std::string contentsKey = "contents";
const std::string dateKey = "date";

QString text(const Json &object, const std::string &key) {
    const std::string &value = object.at(key).get_ref<const std::string &>(); // throws when not a string
    return QString::fromUtf8(value.data(), qsizetype(value.size()));
}

double number(const Json &object, const std::string &key) {
    const Json &value = object.at(key);
    if (!value.is_number())
        throw Json::type_error::create(302, "\"" + key + "\" is not a number", &value);
    return value.get<double>();
}

// Writes the scans' values with the library's serializer, into one string; the keys and their
// order are ours.
class ArrayWriter {
public:
    explicit ArrayWriter(std::string &out) : out(out), serializer(nlohmann::detail::output_adapter<char>(out), ' ') {}

    void member(const std::string &key, const Json &value, bool first = false) {
        if (!first)
            out += ',';
        out += '"';
        out += key;
        out += "\":";
        serializer.dump(value, false, false, 0);
    }

private:
    std::string &out;
    nlohmann::detail::serializer<Json> serializer;
};

} // namespace

QByteArray encodeArray(const QList<PersistedScan> &scans) {
    std::string out = "[";
    ArrayWriter writer(out);
    for (const PersistedScan &scan : scans) {
        const double seconds = scan.date.timeIntervalSinceReferenceDate;
        if (!std::isfinite(seconds))
            throw std::domain_error("a date that is not a finite number cannot be encoded");
        if (out.size() > 1)
            out += ',';
        out += '{';
        writer.member(titleKey, scan.title.toStdString(), true);
        writer.member(contentsKey, scan.contents.toStdString());
        writer.member(dateKey, seconds);
        out += '}';
    }
    out += ']';
    return QByteArray::fromStdString(out);
}

QList<PersistedScan> decodeList(const Json &array) {
    QList<PersistedScan> scans;
    scans.reserve(qsizetype(array.get_ref<const Json::array_t &>().size())); // throws when not an array
    for (const Json &object : array) {
        if (!object.is_object())
            throw Json::type_error::create(302, "a scan is not an object", &object);
        scans.append(PersistedScan{text(object, titleKey), text(object, contentsKey), Date(number(object, dateKey))});
    }
    return scans;
}

Json parse(const QByteArray &data) { return Json::parse(data.cbegin(), data.cend()); }

} // namespace PersistedScanCoding
