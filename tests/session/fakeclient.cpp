// Stands in for xfreerdp in the session tests. Driven by environment variables:
//   FAKE_CLIENT_RECORD  file where it writes, as JSON, its arguments, its pid,
//                       the line it read and whether its input was then closed;
//   FAKE_CLIENT_MODE    "exit" (default): exit at once;
//                       "password": write "Password: " on the error output
//                       (in two pieces, as a pipe may deliver it), read one
//                       line, then wait up to 5 s for the input to close;
//                       "crash": kill itself with SIGKILL;
//                       "wait": sleep until killed (at most 60 s);
//                       "session": wait as a session does (at most 60 s):
//                       SIGUSR1 is the close request (exit 0), SIGUSR2 the
//                       connection dropping (exit with FAKE_CLIENT_EXIT);
//   FAKE_CLIENT_EXIT    exit code (default 0).
#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <poll.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

void writeRecord(const QJsonObject &record)
{
    QFile file(qEnvironmentVariable("FAKE_CLIENT_RECORD"));
    if (file.fileName().isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(QJsonDocument(record).toJson());
}

// Reads one line from standard input (without its LF); nullopt at end of input.
std::optional<QByteArray> readLine()
{
    QByteArray line;
    char c;
    while (::read(STDIN_FILENO, &c, 1) == 1) {
        if (c == '\n')
            return line;
        line += c;
    }
    if (line.isEmpty())
        return std::nullopt;
    return line;
}

// True when standard input reaches its end within `ms`.
bool inputClosesWithin(int ms)
{
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    if (::poll(&fd, 1, ms) <= 0)
        return false;
    char c;
    return ::read(STDIN_FILENO, &c, 1) == 0;
}

int exitCode()
{
    return qEnvironmentVariableIntValue("FAKE_CLIENT_EXIT");
}

int dropCode = 0;
void closeRequested(int)
{
    ::_exit(0);
}
void connectionDropped(int)
{
    ::_exit(dropCode);
}

} // namespace

int main(int argc, char **argv)
{
    QJsonArray args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    QJsonObject record{{u"args"_s, args}, {u"pid"_s, qint64(::getpid())}};
    writeRecord(record);

    const QString mode = qEnvironmentVariable("FAKE_CLIENT_MODE", u"exit"_s);
    if (mode == u"password") {
        std::fputs("[WARN][com.freerdp.crypto] - certificate accepted\nPass", stderr);
        std::fflush(stderr);
        ::usleep(100 * 1000);
        std::fputs("word: ", stderr);
        std::fflush(stderr);
        const std::optional<QByteArray> line = readLine();
        record[u"gotLine"_s] = line.has_value();
        record[u"line"_s] = QString::fromUtf8(line.value_or(QByteArray()));
        record[u"inputClosed"_s] = !line || inputClosesWithin(5000);
        writeRecord(record);
    } else if (mode == u"crash") {
        std::raise(SIGKILL);
    } else if (mode == u"wait") {
        ::sleep(60);
    } else if (mode == u"session") {
        dropCode = exitCode();
        std::signal(SIGUSR1, closeRequested);
        std::signal(SIGUSR2, connectionDropped);
        for (int i = 0; i < 600; ++i)
            ::usleep(100 * 1000);
    }
    return exitCode();
}
