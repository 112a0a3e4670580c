// The authorizer's answer file: what is taken is the file's first line, whole,
// and the reading never goes beyond the cap.
#include "fuzzcheck.h"
#include "launcher/addressresolver.h"
#include "support/ansifile.h"
#include "support/filereader.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

namespace {

const QString &answerPath()
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("VQ_PC1-GESTION.tmp"));
    return path;
}

void writeAnswer(QByteArrayView bytes)
{
    QFile file(answerPath());
    fuzzCheck(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    fuzzCheck(file.write(bytes.data(), bytes.size()) == bytes.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    constexpr qint64 Cap = vqts::AnswerFileCap;
    writeAnswer(bytes);
    const vqts::AnswerFile answer = vqts::readAnswerFile(answerPath());

    const qsizetype lineEnd = bytes.indexOf('\n');
    if (lineEnd < 0 ? bytes.size() > Cap : lineEnd >= Cap) {
        fuzzCheck(answer.problem == vqts::AddressProblem::AnswerTooLong);
        fuzzCheck(!answer.line);
    } else {
        fuzzCheck(answer.problem == vqts::AddressProblem::None);
        fuzzCheck(answer.line.has_value() == !bytes.isEmpty());
        if (answer.line) {
            QByteArrayView first = bytes.first(lineEnd < 0 ? bytes.size() : lineEnd);
            if (first.endsWith('\r'))
                first.chop(1);
            fuzzCheck(*answer.line == vqts::decodeAnsi(first));
        }
    }

    // Nothing beyond the cap is read: the same file cut one byte after the
    // cap, with another byte there, gives the same answer.
    if (bytes.size() > Cap + 1) {
        const vqts::FileContents contents = vqts::readOrdinaryFile(answerPath(), Cap);
        fuzzCheck(contents.bytes.size() == Cap);
        fuzzCheck(contents.status == vqts::FileStatus::TooLarge);
        QByteArray cut = bytes.first(Cap).toByteArray();
        cut.append(bytes[Cap] == 'x' ? 'y' : 'x');
        writeAnswer(cut);
        const vqts::AnswerFile again = vqts::readAnswerFile(answerPath());
        fuzzCheck(again.problem == answer.problem && again.line == answer.line);
    }

    if (answer.line)
        (void)vqts::isUsableAddress(*answer.line); // no undefined behaviour for any line
    return 0;
}
