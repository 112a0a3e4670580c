// Quantities in the lookup list: a value written with n decimals in a
// locale reads back as that value rounded to n decimals, and what the
// quantity prompt writes is what it would write again for its own output.
#include "fuzzcheck.h"
#include "lookup/search/quantity.h"
#include "support/failure.h"

#include <QLocale>

#include <cmath>
#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace {

// Locales that write ASCII digits. Those with digits of their own (Arabic,
// Persian) write quantities that readQuantity() reads as 0.
const QLocale::Language Languages[] = {QLocale::C,      QLocale::Spanish, QLocale::German,
                                       QLocale::English, QLocale::French,  QLocale::Swedish,
                                       QLocale::SwissGerman, QLocale::NorwegianBokmal};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2 + sizeof(double))
        return 0;
    QLocale::setDefault(QLocale(Languages[data[0] % std::size(Languages)]));
    const int decimals = data[1] % 7;
    double value = 0;
    std::memcpy(&value, data + 2, sizeof(double));

    if (std::isfinite(value) && std::fabs(value) < 1e15) {
        const QString written = vqts::search::formatQuantity(value, decimals);
        const double read = vqts::search::readQuantity(written);
        const double scale = std::pow(10.0, decimals);
        // The written digits are the value rounded; reading them gives it back
        // to within the last written digit and the precision of a double.
        const double tolerance = 0.5 / scale + std::fabs(value) * 1e-15;
        fuzzCheck(std::fabs(read - value) <= tolerance);
    }

    const QString answer = QString::fromUtf8(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    try {
        const QString once = vqts::search::promptedQuantity(answer);
        const QString again = vqts::search::promptedQuantity(once);
        // A tiny answer is written as zero in the regional form ("0,00"),
        // which then reads as the zero quantity "0.00": the same quantity.
        fuzzCheck(again == once || (vqts::search::readQuantity(once) == 0 && again == vqts::search::ZeroQuantity));
    } catch (const vqts::Failure &) {
        // Too large to show.
    }
    return 0;
}
