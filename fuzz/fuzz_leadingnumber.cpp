// The leading-number rule against a small model of its own: blanks and tabs
// anywhere in the number are skipped, then an optional sign, digits, one "." and
// decimals; anything else ends the number.
#include "fuzzcheck.h"
#include "support/text.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

double model(const QString &s)
{
    std::string number;
    bool digits = false;
    bool point = false;
    for (const QChar c : s) {
        if (c == u' ' || c == u'\t')
            continue;
        if ((c == u'+' || c == u'-') && number.empty()) {
            number += char(c.unicode());
        } else if (c >= u'0' && c <= u'9') {
            number += char(c.unicode());
            digits = true;
        } else if (c == u'.' && !point) {
            number += '.';
            point = true;
        } else {
            break;
        }
    }
    return digits ? std::strtod(number.c_str(), nullptr) : 0.0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString s = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const double value = vqts::text::leadingNumber(s);
    const double expected = model(s);
    // Beyond the range of a double both read the infinity of the sign.
    fuzzCheck(value == expected);

    // The whole number holds to the 64-bit range, with no undefined behaviour.
    const qint64 number = vqts::text::textToNumber(s);
    if (value >= 9223372036854775808.0)
        fuzzCheck(number == std::numeric_limits<qint64>::max());
    else if (value < -9223372036854775808.0)
        fuzzCheck(number == std::numeric_limits<qint64>::min());
    else
        fuzzCheck(std::fabs(double(number) - value) <= 0.5);
    return 0;
}
