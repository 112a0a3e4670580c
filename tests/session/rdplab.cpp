/*
 * Builds the isolated world the end-to-end session tests run in. runOnVirtualDisplay points HOME,
 * the XDG folders and TEMP into a temporary folder, starts Xvfb with fork and exec before the
 * QApplication exists, then starts openbox through a Helper and runs the tests. A Helper wraps a
 * QProcess whose child gets SIGTERM when the test dies; RdpServer uses one to run the demo's
 * rdp-server.sh after writing a SAM file from winpr-hash, and reads the certificate fingerprint
 * once "listening on" appears. PrivateNetwork moves the calling thread into a new network
 * namespace until it is destroyed, and findWindow, closeWindow and waitForDemoScreen inspect the
 * client's window through xdotool, xprop, Xlib and screen grabs.
 */
#include "tests/session/rdplab.h"

#include "demo/rdp/demoscreen.h"
#include "launcher/session/servercertificate.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QSslCertificate>
#include <QTcpServer>
#include <QTest>
#include <QThread>

#include <X11/Xlib.h>

#include <csignal>
#include <cstring>
#include <sched.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace vqts::testing {

namespace {

// Started before any Qt object exists (the QApplication needs its display),
// so without QProcess. Dies with the test.
class Xvfb
{
public:
    // Starts Xvfb on a free display; its name (":N"), empty on failure.
    QString start(QSize size)
    {
        // The pipe carries the display number back: Xvfb gets the write end's descriptor number
        // through -displayfd and writes the number it picked there, followed by a newline.
        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
            return {};
        // For example, a size of 1280×800 gives "1280x800x24", a screen with 24-bit depth.
        const QByteArray screen = QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height()) + "x24";
        const QByteArray fd = QByteArray::number(pipeFds[1]);
        // If fork fails, m_pid is -1 and the parent closes the write end, so poll reports a
        // hangup, read returns 0, the loop stops and start returns an empty name.
        m_pid = ::fork();
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::close(pipeFds[0]);
            // Its notes on the displays it tried are of no interest.
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            // pipe() does not set close-on-exec, so the write end named by `fd` is still open in
            // Xvfb after execvp.
            const char *argv[] = {"Xvfb", "-displayfd", fd.constData(), "-noreset", "-nolisten", "tcp",
                                  "-screen", "0", screen.constData(), nullptr};
            ::execvp("Xvfb", const_cast<char **>(argv));
            ::_exit(127);
        }
        ::close(pipeFds[1]);
        // Bytes are read one at a time until the newline arrives, with a 15 s deadline shared by
        // every poll.
        QByteArray number;
        pollfd pfd{pipeFds[0], POLLIN, 0};
        const QDeadlineTimer deadline(15000);
        while (!number.endsWith('\n') && ::poll(&pfd, 1, int(deadline.remainingTime())) > 0) {
            char c;
            if (::read(pipeFds[0], &c, 1) != 1)
                break;
            number += c;
        }
        ::close(pipeFds[0]);
        // If there is no newline, the deadline passed or Xvfb exited first; m_pid stays set, so
        // the destructor still terminates and reaps the child.
        if (!number.endsWith('\n'))
            return {};
        // For example, "99\n" becomes ":99".
        return u":"_s + QString::fromLatin1(number.trimmed());
    }

    // The destructor waits for the child to exit, so no zombie is left behind and the display's
    // socket file is gone before the temporary home is removed.
    ~Xvfb()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }

private:
    // Stays -1 until fork, and keeps that value if fork fails; the child never returns into this
    // object because it execs or calls _exit.
    pid_t m_pid = -1;
};

// Waits up to 10 s and returns only the standard output; a program that cannot start yields an
// empty string.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// An EWMH window manager sets _NET_SUPPORTING_WM_CHECK on the root window, and xprop prints
// "window id" only once that property exists; the check runs every 50 ms for at most 10 s.
bool waitForWindowManager()
{
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (run(u"xprop"_s, {u"-root"_s, u"_NET_SUPPORTING_WM_CHECK"_s}).contains(u"window id"_s))
            return true;
        QThread::msleep(50);
    }
    return false;
}

} // namespace

int runOnVirtualDisplay(int argc, char **argv, QSize size, const std::function<int()> &tests)
{
    // Declared first, so it is destroyed last, after openbox, the QApplication and Xvfb are gone.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    const QByteArray root = QFile::encodeName(home.path());
    for (const char *folder : {"/config", "/cache", "/data", "/runtime", "/temp"})
        QDir().mkpath(home.path() + QLatin1StringView(folder));
    // The XDG base directory rules require the runtime folder to be accessible only by its owner
    // (0700).
    QFile::setPermissions(home.path() + u"/runtime"_s, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", root);
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_CACHE_HOME", root + "/cache");
    qputenv("XDG_STATE_HOME", root + "/state");
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_RUNTIME_DIR", root + "/runtime");
    qputenv("TEMP", root + "/temp");

    // Started before the QApplication, because the xcb platform connects to DISPLAY while the
    // QApplication is being constructed.
    Xvfb xvfb;
    const QString display = xvfb.start(size);
    if (display.isEmpty()) {
        std::fprintf(stderr, "the virtual display did not start (is Xvfb installed?)\n");
        return 1;
    }
    qputenv("DISPLAY", display.toLatin1());
    qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    // Declared after the QApplication, so openbox is stopped while the display still runs.
    Helper windowManager;
    windowManager.process().setStandardOutputFile(QProcess::nullDevice());
    windowManager.process().setStandardErrorFile(QProcess::nullDevice());
    windowManager.start(u"openbox"_s, {});
    if (!waitForWindowManager()) {
        std::fprintf(stderr, "the window manager did not start (is openbox installed?)\n");
        return 1;
    }
    return tests();
}

// Port 0 lets the system choose a port. The server closes on return, so the port is free at that
// moment, but nothing reserves it afterwards.
quint16 freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

Helper::Helper() : m_process(std::make_unique<QProcess>())
{
    // What it reports goes to the test's log; a pipe nobody reads could fill up.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The modifier runs in the child between fork and exec. PR_SET_PDEATHSIG fires when the thread
    // that forked exits, and that includes a crash of the test.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

Helper::~Helper()
{
    stop();
}

// A failed start is not reported here; callers look at process().state().
void Helper::start(const QString &program, const QStringList &arguments)
{
    m_process->start(program, arguments);
    m_process->waitForStarted(10000);
}

void Helper::stop()
{
    if (m_process->state() == QProcess::NotRunning)
        return;
    // A program that ignores TERM for 5 s is killed, so stop blocks for at most about 10 s.
    m_process->terminate();
    if (!m_process->waitForFinished(5000)) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

RdpServer::RdpServer(QString user, QString password, QString stateDir, quint16 port)
    : m_user(std::move(user)), m_password(std::move(password)), m_stateDir(std::move(stateDir)), m_port(port)
{
}

RdpServer::~RdpServer() = default;

QString RdpServer::address() const
{
    return u"127.0.0.1:%1"_s.arg(m_port);
}

bool RdpServer::start()
{
    // Stopping first lets a second start reuse m_port, which is set on the first start and then
    // kept.
    stop();
    const QString sam = m_work.filePath(u"sam"_s);
    QFile samFile(sam);
    // winpr-hash prints the user's SAM line; if the output does not contain the user name, the
    // tools are taken to be missing.
    const QString samLine = run(u"winpr-hash"_s, {u"-u"_s, m_user, u"-p"_s, m_password, u"-f"_s, u"sam"_s});
    if (!samLine.contains(m_user) || !samFile.open(QIODevice::WriteOnly)
        || samFile.write(samLine.toUtf8()) < 0) {
        m_error = u"no SAM line from winpr-hash (is winpr-utils installed?)"_s;
        return false;
    }
    samFile.close();

    if (m_port == 0)
        m_port = freePort();
    const QString source = qEnvironmentVariable("VQTS_SOURCE_DIR");
    const QString binary = qEnvironmentVariable("VQTS_BINARY_DIR");
    m_helper = std::make_unique<Helper>();
    QProcess &server = m_helper->process();
    m_helper->start(u"bash"_s, {source + u"/demo/rdp/rdp-server.sh"_s,
                                u"--port"_s, QString::number(m_port),
                                u"--sam"_s, sam,
                                u"--state"_s, m_stateDir,
                                u"--screen"_s, binary + u"/bin/vqts-demo-screen"_s,
                                u"--lifetime"_s, u"600"_s});
    QByteArray output;
    const QDeadlineTimer deadline(30000);
    // The loop stops at "listening on", when the server exits, or after 30 s. Taking at least 1 ms
    // keeps a deadline that is about to expire from being passed to waitForReadyRead as 0.
    while (!output.contains("listening on") && server.state() == QProcess::Running && !deadline.hasExpired()) {
        server.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        output += server.readAllStandardOutput();
    }
    if (output.contains("listening on")) {
        // Read from the server's own file (no event loop runs here: a box
        // of the test's may be waiting).
        const QList<QSslCertificate> certificates =
            QSslCertificate::fromPath(m_stateDir + u"/.config/freerdp/shadow/shadow.crt"_s);
        if (certificates.isEmpty()) {
            m_error = u"the RDP server has no certificate in its folder"_s;
            stop();
            return false;
        }
        // For example, 32 hash bytes become 32 uppercase hex pairs joined by colons, such as
        // "AB:01:…".
        m_fingerprint =
            QString::fromLatin1(certificates.first().digest(QCryptographicHash::Sha256).toHex(':').toUpper());
        if (m_preTrusted)
            vqts::trustedcertificates::trustAlways(address(), m_fingerprint);
        return true;
    }
    m_error = u"the RDP server did not start (its reasons are in the log above): "_s + QString::fromLocal8Bit(output);
    stop();
    return false;
}

void RdpServer::stop()
{
    // Destroying the Helper calls stop(), which sends TERM and then KILL to the script.
    m_helper.reset();
}

PrivateNetwork::PrivateNetwork()
{
    // thread-self is used because unshare changes only the calling thread's namespace, and that
    // thread's own namespace is the one to return to later.
    m_original = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    if (m_original < 0) {
        m_error = u"the thread's network namespace cannot be opened: %1"_s.arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    // A new network namespace contains only a loopback link, and it starts down, so it has to be
    // brought up next.
    if (::unshare(CLONE_NEWNET) != 0) {
        m_error = u"a private network namespace needs root: %1"_s.arg(QString::fromLocal8Bit(std::strerror(errno)));
        ::close(m_original);
        m_original = -1;
        return;
    }
    // On this failure m_original stays open, so entered() is false but the destructor still
    // switches back.
    if (!setLinkUp(true))
        m_error = u"the private network's loopback link does not come up (is iproute2 installed?)"_s;
    // X servers listen on an abstract socket as well as on their file in
    // /tmp/.X11-unix, and the abstract ones belong to the network: in a new
    // one a display server started here (the RDP server's) would take the
    // number of a display that runs, replacing (then removing) its file. The
    // names of the running displays are held here, bound without listening:
    // a server started here takes a free number, and a client started here
    // is refused there and goes on to the file, to the display that runs.
    const QStringList displays = QDir(u"/tmp/.X11-unix"_s).entryList(QDir::System);
    for (const QString &display : displays) {
        const QByteArray name = "/tmp/.X11-unix/" + display.toLocal8Bit();
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // An abstract name is a zero byte followed by the path, so it needs name.size() + 1 bytes.
        // For example, "/tmp/.X11-unix/X99" needs 19 of the 108 bytes.
        if (qsizetype(sizeof address.sun_path) <= name.size() + 1)
            continue;
        std::memcpy(address.sun_path + 1, name.constData(), size_t(name.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The length covers the family field, the leading zero and the name, with no trailing NUL,
        // because abstract names are exactly that many bytes.
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address),
                              socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(name.size()))) == 0)
            m_displayNames.push_back(fd);
        else if (fd >= 0)
            ::close(fd);
    }
}

PrivateNetwork::~PrivateNetwork()
{
    for (const int fd : m_displayNames)
        ::close(fd);
    if (m_original < 0)
        return;
    // Staying in the private network would cut every later test off from the machine, so a failed
    // switch back aborts the run.
    if (::setns(m_original, CLONE_NEWNET) != 0)
        qFatal("the test cannot return to its own network: %s", std::strerror(errno));
    ::close(m_original);
}

bool PrivateNetwork::setLinkUp(bool up)
{
    QProcess ip;
    ip.start(u"ip"_s, {u"link"_s, u"set"_s, u"lo"_s, up ? u"up"_s : u"down"_s});
    // A child started from this thread inherits the thread's namespace, so "ip" acts on the
    // private loopback link.
    return ip.waitForFinished(10000) && ip.exitStatus() == QProcess::NormalExit && ip.exitCode() == 0;
}

std::optional<ClientWindow> findWindow(const QString &title)
{
    // The title is escaped and anchored, so only an exact match counts; if several windows match,
    // only the first id printed is used.
    const QString ids = run(u"xdotool"_s, {u"search"_s, u"--name"_s,
                                            u"^"_s + QRegularExpression::escape(title) + u"$"_s});
    bool ok = false;
    const qulonglong id = ids.section(u'\n', 0, 0).trimmed().toULongLong(&ok);
    if (!ok)
        return std::nullopt;

    ClientWindow window;
    window.id = id;
    // Where the window is on the screen, inside any frame of the window
    // manager's.
    if (Display *display = XOpenDisplay(nullptr)) {
        XWindowAttributes attributes;
        int x = 0, y = 0;
        Window child = 0;
        // Translating the window's origin to root coordinates gives the client area's position on
        // the screen, leaving out the frame's decorations.
        if (XGetWindowAttributes(display, Window(id), &attributes)
            && XTranslateCoordinates(display, Window(id), attributes.root, 0, 0, &x, &y, &child))
            window.geometry = QRect(x, y, attributes.width, attributes.height);
        XCloseDisplay(display);
    }
    window.fullScreen = run(u"xprop"_s, {u"-id"_s, QString::number(id), u"_NET_WM_STATE"_s})
                            .contains(u"_NET_WM_STATE_FULLSCREEN"_s);
    return window;
}

bool closeWindow(qulonglong id)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window(id);
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // XCloseDisplay flushes the event. The result only says whether the request was sent, not
    // whether the window closed.
    const Status sent = XSendEvent(display, Window(id), False, NoEventMask, &event);
    XCloseDisplay(display);
    return sent != 0;
}

std::optional<ClientWindow> waitForDemoScreen(const QString &title, int ms)
{
    // Away from the screen's texts, and from the bars beside a desktop
    // scaled with its proportions; the colour within a tolerance, as the
    // server's encoding is lossy.
    const QList<QPointF> points{{0.06, 0.5}, {0.94, 0.5}, {0.06, 0.94}, {0.94, 0.94}, {0.5, 0.94}};
    const QColor colour = vqts::demo::ScreenBackground;
    constexpr int Tolerance = 24;
    auto showsDemo = [&](const QImage &image) {
        for (const QPointF &point : points) {
            // Fractions are scaled by width − 1 and height − 1; for example, (0.06, 0.5) in an
            // 800×600 window is pixel (47, 299).
            const QColor seen = image.pixelColor(int(point.x() * (image.width() - 1)),
                                                 int(point.y() * (image.height() - 1)));
            if (qAbs(seen.red() - colour.red()) > Tolerance || qAbs(seen.green() - colour.green()) > Tolerance
                || qAbs(seen.blue() - colour.blue()) > Tolerance)
                return false;
        }
        return !image.isNull();
    };

    // Looked at until the deadline, at most every tenth of a second: each
    // look asks the display server and grabs the screen.
    QImage screen;
    std::optional<ClientWindow> shown;
    QElapsedTimer sinceLook;
    // qWaitFor processes events between calls to the lambda; sinceLook limits the X queries and
    // screen grabs to one every 100 ms.
    const bool found = QTest::qWaitFor([&] {
        if (sinceLook.isValid() && sinceLook.elapsed() < 100)
            return false;
        sinceLook.start();
        shown = findWindow(title);
        if (!shown)
            return false;
        // grabWindow(0) grabs the whole root screen, which is then cut down to the window's
        // rectangle.
        screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        return showsDemo(screen.copy(shown->geometry));
    }, ms);
    if (found)
        return shown;
    // Only the most recent grab is saved, which helps when checking why the demo colour was never
    // found.
    screen.save(QDir::temp().filePath(u"vqts-session-e2e.png"_s));
    return std::nullopt;
}

} // namespace vqts::testing
