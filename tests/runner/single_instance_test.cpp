// One runner per user: the lock, the folder it lives in, what a second start
// may send, and the built vyk_pos started twice.
#include "single_instance.h"
#include "support/event_waits.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <thread>

namespace {

using vyk::runner::SingleInstance;

/// Holds the instance lock from outside, as another running runner would.
class HeldLock {
public:
    explicit HeldLock(const QString& folder) {
        // The umask can narrow or widen what mkpath() creates, so the mode is then set to exactly
        // 0700.
        QDir().mkpath(folder);
        ::chmod(QFile::encodeName(folder).constData(), 0700);
        _fd = ::open(QFile::encodeName(QDir(folder).filePath(QStringLiteral("instance.lock"))).constData(),
                     O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // An flock() lock belongs to the open file description, not to the process, so this lock
        // can keep out a SingleInstance in the same test process. LOCK_NB makes a conflict show in
        // held() instead of hanging the test.
        _held = _fd >= 0 && ::flock(_fd, LOCK_EX | LOCK_NB) == 0;
    }
    ~HeldLock() { release(); }
    // Tells how the attempt in the constructor went; release() does not change it.
    bool held() const { return _held; }
    // Closing the descriptor drops the lock, since O_CLOEXEC keeps it out of programs started
    // meanwhile. Setting it to -1 makes the destructor's second call harmless.
    void release() {
        if (_fd >= 0) ::close(_fd);
        _fd = -1;
    }

private:
    int _fd = -1;
    bool _held = false;
};

// Checks done() between rounds of events and once more at the end, so a condition met at the last
// moment still counts. The predicate runs at least twice and must tolerate that.
bool processEventsUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired()) vyk::test::processEventsWaiting(20);
    return done();
}

TEST(SingleInstance, TheFirstTakesAPrivateFolderAndServesActivations) {
    QTemporaryDir runtime;
    // The subfolder does not exist yet, so acquire() has to create it, with the mode checked
    // below.
    const QString folder = QDir(runtime.path()).filePath(QStringLiteral("vyk_pos"));
    SingleInstance first(folder);
    ASSERT_EQ(first.acquire(), SingleInstance::Outcome::First);
    EXPECT_TRUE(first.warning().isEmpty());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_TRUE(first.listen());

    int activations = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, [&] { ++activations; });
    QLocalSocket second;
    second.connectToServer(first.socketPath());
    ASSERT_TRUE(second.waitForConnected(5000));
    second.write(SingleInstance::kActivate);
    QByteArray answer;
    // Server and client share this thread, so events must run for the request to be accepted and
    // answered. The answer may come in pieces and is collected; the extra call at the end merely
    // appends what is left.
    processEventsUntil([&] { return (answer += second.readAll()).size() >= 3; });
    EXPECT_EQ(answer, QByteArray(SingleInstance::kActivated));
    EXPECT_EQ(activations, 1);
}

TEST(SingleInstance, ASecondStartCarriesNothingButTheActivation) {
    QTemporaryDir runtime;
    SingleInstance first(runtime.filePath(QStringLiteral("vyk_pos")));
    ASSERT_EQ(first.acquire(), SingleInstance::Outcome::First);
    ASSERT_TRUE(first.listen());
    int activations = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, [&] { ++activations; });
    // The first message starts with a valid activation line but carries more after it. It must be
    // refused as a whole, not honoured up to the first line break.
    for (const QByteArray& message : {QByteArray("activate\n--sso-file /tmp/x.json\n"), QByteArray("open /etc\n")}) {
        QLocalSocket socket;
        socket.connectToServer(first.socketPath());
        ASSERT_TRUE(socket.waitForConnected(5000));
        socket.write(message);
        socket.flush();
        // The unconnected state shows that the runner closed the connection, as the test does not
        // close it.
        EXPECT_TRUE(processEventsUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }))
            << message.constData();
    }
    EXPECT_EQ(activations, 0);
}

TEST(SingleInstance, WaitsForASilentHolderThenGivesUp) {
    QTemporaryDir runtime;
    const QString folder = runtime.filePath(QStringLiteral("vyk_pos"));
    HeldLock holder(folder);
    ASSERT_TRUE(holder.held());
    // The holder has the lock but offers no socket, so there is nobody to activate. With 600 ms in
    // total and pauses of 200 ms there is room for about three pauses.
    SingleInstance second(folder, {.totalMs = 600, .pauseMs = 200});
    EXPECT_EQ(second.acquire(), SingleInstance::Outcome::TimedOut);
}

TEST(SingleInstance, TakesTheLockWhenTheHolderLetsGoAndClearsItsStaleSocket) {
    QTemporaryDir runtime;
    const QString folder = runtime.filePath(QStringLiteral("vyk_pos"));
    HeldLock holder(folder);
    ASSERT_TRUE(holder.held());
    // A socket left behind by a runner that was killed.
    SingleInstance probe(folder);
    // This instance never acquires anything; it serves to tell where the socket belongs.
    const QByteArray stale = QFile::encodeName(probe.socketPath());
    // bind() creates the socket file and close() does not remove it, which is the state a killed
    // process leaves.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts zeroed and the last byte is not written, so the path stays terminated.
    std::strncpy(address.sun_path, stale.constData(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(probe.socketPath()));

    // acquire() blocks this thread while it waits, so the lock has to be released from another
    // one. At 300 ms the release falls well inside the 10 second limit.
    std::thread letGo([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        holder.release();
    });
    SingleInstance second(folder, {.totalMs = 10000, .pauseMs = 50});
    const SingleInstance::Outcome outcome = second.acquire();
    // The outcome is stored and the thread joined before anything is checked, because destroying a
    // joinable std::thread ends the program. It also ensures that holder is no longer in use.
    letGo.join();
    EXPECT_EQ(outcome, SingleInstance::Outcome::First);
    // Checked before listen(): the removal is part of taking the lock. A leftover file would make
    // a bind to the same path fail.
    EXPECT_FALSE(QFile::exists(second.socketPath())) << "the stale socket is removed by the new holder";
    EXPECT_TRUE(second.listen());
}

TEST(SingleInstance, RunsWithoutTheLockInAFolderThatIsNotPrivatelyItsOwn) {
    QTemporaryDir runtime;
    // A link planted where the folder should be.
    const QString target = runtime.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(target));
    const QString linked = runtime.filePath(QStringLiteral("vyk_pos"));
    ASSERT_TRUE(QFile::link(target, linked));
    SingleInstance throughLink(linked);
    // The outcome is still First, so the application can start. The warning and the refused
    // listen() are what tell this case from a properly held lock.
    EXPECT_EQ(throughLink.acquire(), SingleInstance::Outcome::First);
    EXPECT_FALSE(throughLink.warning().isEmpty());
    EXPECT_FALSE(throughLink.listen());
    // Nothing may be written through the link into the folder it points to.
    EXPECT_FALSE(QFile::exists(QDir(target).filePath(QStringLiteral("instance.lock"))));

    if (::geteuid() != 0) return;  // handing a folder to another user needs root
    const QString foreign = runtime.filePath(QStringLiteral("foreign"));
    ASSERT_TRUE(QDir().mkpath(foreign));
    // The ids merely have to differ from root's, so that the folder belongs to somebody else.
    ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 7, 7), 0);
    SingleInstance inForeignFolder(foreign);
    EXPECT_EQ(inForeignFolder.acquire(), SingleInstance::Outcome::First);
    EXPECT_FALSE(inForeignFolder.warning().isEmpty());
}

/// The built runner in a private home and runtime folder.
class RunnerProcess {
public:
    // Starts the program with its home and XDG folders inside the temporary one, so it shares
    // neither lock nor settings with a runner of the logged-in user. Runners given the same home
    // do compete with one another.
    explicit RunnerProcess(const QTemporaryDir& home, const QString& program = QStringLiteral(VYK_POS_PATH)) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Keeps the child from inheriting the address of the desktop's session bus.
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        _process.setProcessEnvironment(environment);
        // Error output is merged in, so output() also contains what the runner logs there.
        _process.setProcessChannelMode(QProcess::MergedChannels);
        _process.start(program, {});
    }
    ~RunnerProcess() { stop(); }
    void stop(int signal = SIGTERM) {
        // For a process that has ended, processId() is 0, and kill(0, ...) would signal the test's
        // own process group. The check also lets the destructor follow an explicit stop().
        if (_process.state() == QProcess::NotRunning) return;
        ::kill(static_cast<pid_t>(_process.processId()), signal);
        if (!_process.waitForFinished(10000)) {
            _process.kill();
            _process.waitForFinished(5000);
        }
    }
    QProcess& process() { return _process; }
    // Reading empties the process buffer, so the text is collected here and repeated searches see
    // everything so far.
    QByteArray output() { return _output += _process.readAll(); }

private:
    QProcess _process;
    QByteArray _output;
};

/// True once a runner answers on the socket (it listens after its window is up).
bool waitUntilServing(const QString& socketPath, QProcess& runner) {
    QDeadlineTimer deadline(30000);
    // A runner that has already ended cannot begin to serve, so the wait stops early instead of
    // using up its 30 seconds.
    while (!deadline.hasExpired() && runner.state() != QProcess::NotRunning) {
        // The file alone proves nothing, since a killed runner leaves one behind; a successful
        // connection does. The probe sends no message and so asks for no activation.
        if (QFile::exists(socketPath)) {
            QLocalSocket probe;
            probe.connectToServer(socketPath);
            if (probe.waitForConnected(200)) return true;
        }
        // Serves as a pause of up to 100 ms that also lets QProcess notice when the runner ends.
        runner.waitForFinished(100);
    }
    return false;
}

TEST(RunnerSingleInstance, ASecondStartBringsTheFirstForwardAndExits183) {
    QTemporaryDir home;
    // The folder named by XDG_RUNTIME_DIR is made beforehand and private, as a login session would
    // provide it.
    QDir().mkpath(home.filePath(QStringLiteral("run")));
    ::chmod(QFile::encodeName(home.filePath(QStringLiteral("run"))).constData(), 0700);
    const QString socketPath = home.filePath(QStringLiteral("run/vyk_pos/instance.sock"));

    RunnerProcess first(home);
    ASSERT_TRUE(waitUntilServing(socketPath, first.process())) << first.output().constData();

    RunnerProcess second(home);
    ASSERT_TRUE(second.process().waitForFinished(30000));
    // 183 tells a start that handed over to a running instance from a real failure, which ends
    // with 1 in the test below.
    EXPECT_EQ(second.process().exitCode(), 183) << second.output().constData();
    EXPECT_EQ(first.process().state(), QProcess::Running);
    // The second runner can exit before the first one's log line has come through the pipe, so the
    // output is read for up to 10 seconds more.
    QDeadlineTimer deadline(10000);
    while (!first.output().contains("brought forward") && !deadline.hasExpired()) first.process().waitForReadyRead(100);
    EXPECT_TRUE(first.output().contains("brought forward by a second start")) << first.output().constData();

    // A runner that is killed leaves its socket behind; the next start runs.
    first.stop(SIGKILL);
    // The kernel dropped the lock when the first runner was killed, so only its socket file is in
    // the way.
    RunnerProcess third(home);
    ASSERT_TRUE(waitUntilServing(socketPath, third.process())) << third.output().constData();
    // Shows that the third runner took over fully: it turns away another start just as the first
    // did.
    RunnerProcess fourth(home);
    ASSERT_TRUE(fourth.process().waitForFinished(30000));
    EXPECT_EQ(fourth.process().exitCode(), 183);
    EXPECT_EQ(third.process().state(), QProcess::Running);
}

TEST(RunnerSingleInstance, WithoutTheApplicationLibraryTheRunnerEndsWith1) {
    QTemporaryDir home;
    QDir().mkpath(home.filePath(QStringLiteral("run")));
    ::chmod(QFile::encodeName(home.filePath(QStringLiteral("run"))).constData(), 0700);
    // A copy of the runner with no data folder beside it.
    const QString copy = home.filePath(QStringLiteral("vyk_pos"));
    // QFile::copy() also copies the permissions, so the copy can be executed.
    ASSERT_TRUE(QFile::copy(QStringLiteral(VYK_POS_PATH), copy));
    RunnerProcess runner(home, copy);
    ASSERT_TRUE(runner.process().waitForFinished(30000));
    EXPECT_EQ(runner.process().exitCode(), 1);
    // The output must name the library that could not be loaded, as the exit code alone does not
    // give the reason.
    EXPECT_TRUE(runner.output().contains("libapp.so")) << runner.output().constData();
}

}  // namespace
