// Fatal signals, the one-shot interrupt and termination signals and the
// terminate handler. A handler may run on any thread in any state, so it only
// makes async-signal-safe calls on what InstallExceptionHandlers prepared: the
// log lines, the dump folder, the log descriptor, the restart arguments and
// the termination request's pipe.

#include "VNExceptionHandling.h"

#include "VNApplication.h"
#include "VNTerminationRequest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <dirent.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

extern char** environ;

namespace VNExceptionHandlingLog
{
// Stays -1 until a log is attached; until then CrashOutput sends the crash lines to standard
// error.
std::atomic<int> g_logDescriptor{-1};
} // namespace VNExceptionHandlingLog

namespace
{
constexpr const char* CrashSourcePath = "src\\VNExceptionHandling";

// What the handlers use, made once at installation and never freed.
struct CrashPreparation
{
    std::string lineAbort, lineInt, lineTerm, lineFpe, lineIll, lineSegv, lineTerminate, lineSeh;
    std::string dumpCreatedPrefix, dumpFailed, dumpNotCreatedPrefix; // dump lines up to the path
    std::string dumpFolder;
    std::string dumpHeader; // build date and program version of the dump's text
    std::string restartProgram;
    std::vector<std::string> restartArguments;
    std::vector<char*> restartArgv;
    long utcOffsetSeconds = 0;
    // Set last by PrepareCrashHandling, so that the second installer finds the work done and adds
    // no second set of restart arguments.
    bool ready = false;
};

CrashPreparation& Crash()
{
    // On the heap and not deleted, so a signal that arrives while static objects are being
    // destroyed still finds its texts.
    static CrashPreparation* preparation = new CrashPreparation;
    return *preparation;
}

std::string CrashLine(int line, const QString& text)
{
    // The arg calls fill the lowest free markers in turn: date and time take %1 and %2, the line
    // %3, the path and text %4 and %5. Formatting allocates, so this belongs to preparation, not
    // to a handler.
    return QStringLiteral("Build date=%1, time=%2. Line=%3, file=\"%4\". %5\n")
        .arg(QLatin1String(__DATE__), QLatin1String(__TIME__))
        .arg(line)
        .arg(QLatin1String(CrashSourcePath), text)
        .toStdString();
}

// The crash lock: the thread id of the handler at work, 0 when free.
std::atomic<long> g_crashOwner{0};

long CrashThreadId()
{
    return long(::syscall(SYS_gettid));
}

// False when this thread already holds the lock: the handler itself failed.
bool AcquireCrashLock()
{
    const long self = CrashThreadId();
    // Only this thread can have stored its own id, so a plain load is enough to detect re-entry.
    // Waiting here instead would hang the thread on itself.
    if (g_crashOwner.load() == self)
        return false;
    long expected = 0;
    while (!g_crashOwner.compare_exchange_weak(expected, self))
    {
        // A failed exchange puts the owner's id into expected. Without the reset the next try
        // would match that id and take the lock from its holder.
        expected = 0;
        // Sleeps 1 ms (1000000 ns) between tries, so waiting threads leave the processor to the
        // one writing the report.
        const timespec pause{0, 1000000};
        ::nanosleep(&pause, nullptr);
    }
    return true;
}

void ReleaseCrashLock()
{
    g_crashOwner.store(0);
}

int CrashOutput()
{
    const int fd = VNExceptionHandlingLog::g_logDescriptor.load();
    return fd >= 0 ? fd : STDERR_FILENO;
}

void CrashWrite(int fd, const char* data, size_t size)
{
    // A write may take only part of the data, so the loop goes on from where it stopped. An
    // interrupted call is repeated; any other error gives up, since a handler has nowhere to
    // report it.
    while (size > 0)
    {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        size -= size_t(written);
    }
}

void CrashWriteLine(const std::string& line)
{
    CrashWrite(CrashOutput(), line.data(), line.size());
}

// Small fixed-size text builder for the handlers (no allocation).
struct CrashText
{
    char data[4096];
    size_t size = 0;

    void Add(const char* text, size_t length)
    {
        // One byte is kept back for the closing zero, so data can go straight to open as a path.
        // Text that does not fit is cut: at size 4090 there is room for 5 more characters.
        const size_t room = sizeof(data) - 1 - size;
        if (length > room)
            length = room;
        std::memcpy(data + size, text, length);
        size += length;
        data[size] = 0;
    }
    void Add(const char* text) { Add(text, std::strlen(text)); }
    void Add(const std::string& text) { Add(text.data(), text.size()); }
    void AddNumber(unsigned long value, int width = 1, unsigned base = 10)
    {
        // Digits come out lowest first and are added in reverse. With width 2, 7 becomes "07"; 255
        // in base 16 becomes "ff". The do loop makes 0 print one digit, and 32 places hold a
        // 64-bit value in base 10 or 16.
        char digits[32];
        int count = 0;
        do
        {
            digits[count++] = "0123456789abcdef"[value % base];
            value /= base;
        } while (value > 0 && count < 32);
        while (count < width && count < 32)
            digits[count++] = '0';
        while (count > 0)
            Add(&digits[--count], 1);
    }
};

// Local "dd-MM-yyyy_hh-mm-ss" from the clock and the offset kept at
// installation (localtime_r is not async-signal-safe).
void AddCrashTimeStamp(CrashText& text)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    long long seconds = now.tv_sec + Crash().utcOffsetSeconds;
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    // Division truncates towards zero, so a time before 1970 leaves a negative rest: -1 second
    // becomes day -1 with 86399 seconds.
    if (rest < 0)
    {
        rest += 86400;
        --days;
    }
    // Civil date from days since 1970-01-01.
    days += 719468;
    // The shift counts days from 1 March of year 0, and an era is 400 years or 146097 days. Day 0
    // of 1970 is 719468 here: era 4, day of era 135080, year of era 369, day of year 306.
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March as 0, which puts the leap day at the end of the year. Day of year
    // 306 gives mp 10, so day 1 and month 1; January and February belong to the next calendar
    // year, hence 369 + 1600 + 1 = 1970.
    const long long mp = (5 * dayOfYear + 2) / 153;
    const long long day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    text.AddNumber((unsigned long)day, 2);
    text.Add("-");
    text.AddNumber((unsigned long)month, 2);
    text.Add("-");
    text.AddNumber((unsigned long)year, 4);
    text.Add("_");
    text.AddNumber((unsigned long)(rest / 3600), 2);
    text.Add("-");
    text.AddNumber((unsigned long)(rest / 60 % 60), 2);
    text.Add("-");
    text.AddNumber((unsigned long)(rest % 60), 2);
}

// Deletes every "*.dmp" file of the folder with raw directory reads.
void RemoveOldDumps(const char* folder)
{
    const int dir = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    // Mirrors the record that getdents64 fills in, so field order and sizes must not change. The
    // name runs on past its one declared byte up to a zero. opendir and readdir are avoided
    // because they may allocate and lock.
    struct LinuxDirent
    {
        unsigned long long inode;
        long long offset;
        unsigned short length;
        unsigned char type;
        char name[1];
    };
    char buffer[4096];
    for (;;)
    {
        // Zero means the end of the folder and a negative count an error; both end the loop.
        const long count = ::syscall(SYS_getdents64, dir, buffer, sizeof(buffer));
        if (count <= 0)
            break;
        for (long at = 0; at < count;)
        {
            const auto* entry = reinterpret_cast<const LinuxDirent*>(buffer + at);
            const size_t nameLength = std::strlen(entry->name);
            // The length test spares a file named just ".dmp". Where the file system reports no
            // entry type, a folder may get this far, but unlinkat without AT_REMOVEDIR does not
            // remove folders.
            if (entry->type != DT_DIR && nameLength > 4 && std::strcmp(entry->name + nameLength - 4, ".dmp") == 0)
                ::unlinkat(dir, entry->name, 0);
            // Records vary in length, so the next one is found by the length stored in this one.
            at += entry->length;
        }
    }
    ::close(dir);
}

// The dump: signal, faulting address, build date and version, and the
// faulting thread's backtrace; then its log line.
void WriteCrashDump(int signalNumber, const siginfo_t* info)
{
    const CrashPreparation& crash = Crash();
    // Runs before the new file is created, because afterwards the "*.dmp" match would delete the
    // new dump too.
    RemoveOldDumps(crash.dumpFolder.c_str());
    CrashText path;
    path.Add(crash.dumpFolder);
    path.Add("/");
    AddCrashTimeStamp(path);
    path.Add(".dmp");

    CrashText line;
    // Mode 0600 keeps the dump readable by its owner only. A second dump within the same second
    // has the same name and replaces the first.
    const int fd = ::open(path.data, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        line.Add(crash.dumpNotCreatedPrefix);
        line.Add(path.data);
        line.Add("\"\n");
        CrashWrite(CrashOutput(), line.data, line.size);
        return;
    }
    CrashText head;
    head.Add(crash.dumpHeader);
    head.Add("Signal: ");
    head.AddNumber((unsigned long)signalNumber);
    head.Add("\nAddress: 0x");
    // A null info prints address 0. SIGABRT carries no faulting address, so the value means
    // nothing for it.
    head.AddNumber(info ? (unsigned long)(uintptr_t)info->si_addr : 0ul, 1, 16);
    head.Add("\nThread: ");
    head.AddNumber((unsigned long)CrashThreadId());
    head.Add("\nBacktrace:\n");
    // The head is written before the stack is walked, so it is already in the file if unwinding a
    // damaged stack faults again.
    CrashWrite(fd, head.data, head.size);
    void* frames[128];
    const int frameCount = ::backtrace(frames, 128);
    ::backtrace_symbols_fd(frames, frameCount, fd);
    // EINVAL means the file cannot be synchronised at all, which does not count as a failed dump.
    const bool written = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    if (written)
    {
        line.Add(crash.dumpCreatedPrefix);
        line.Add(path.data);
        line.Add("\"\n");
    }
    else
    {
        line.Add(crash.dumpFailed);
    }
    CrashWrite(CrashOutput(), line.data, line.size);
}

// Starts the editor of this program's folder with "-w" and the message,
// detached (a grandchild, so no zombie is left behind).
void RestartWithMessage()
{
    CrashPreparation& crash = Crash();
    // Empty until PrepareCrashHandling has filled it; there is then nothing to start.
    if (crash.restartArgv.empty())
        return;
    // With no new stack and only SIGCHLD this clone behaves like fork, but it skips the C
    // library's fork handlers, which could wait for a lock the crashed thread holds.
    const pid_t child = pid_t(::syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0));
    if (child == 0)
    {
        if (::syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0) == 0)
        {
            // The signal mask survives execve. Without clearing it the new program would start
            // with the signal being handled here still blocked.
            sigset_t none;
            ::sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::setsid();
            ::execve(crash.restartProgram.c_str(), crash.restartArgv.data(), environ);
            ::_exit(127);
        }
        ::_exit(0);
    }
    if (child > 0)
    {
        int status = 0;
        // The child exits at once, so this wait is short; the empty body only repeats a wait that
        // a signal interrupted.
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR)
        {
        }
    }
}

void DefaultAction(int signalNumber)
{
    // Ending by the original signal, rather than by an exit code, lets the parent process see the
    // real cause.
    struct sigaction action{};
    action.sa_handler = SIG_DFL;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(signalNumber, &action, nullptr);
    // Blocked while the handler runs; delivered with the default action on return.
    ::raise(signalNumber);
}

const std::string& FatalLine(int signalNumber)
{
    const CrashPreparation& crash = Crash();
    switch (signalNumber)
    {
    case SIGABRT:
        return crash.lineAbort;
    case SIGFPE:
        return crash.lineFpe;
    case SIGILL:
        return crash.lineIll;
    default:
        return crash.lineSegv; // SIGSEGV and SIGBUS: both are access faults
    }
}

void OnFatalSignal(int signalNumber, siginfo_t* info, void*)
{
    // A fault inside the report, such as SIGSEGV during the backtrace, comes back here on the same
    // thread. It skips the report and takes the default action, which prevents endless recursion.
    if (!AcquireCrashLock())
    {
        DefaultAction(signalNumber);
        return;
    }
    // The steps go from the least to the most demanding: the log lines are out before the dump is
    // tried, and the dump is closed before the new process starts.
    CrashWriteLine(FatalLine(signalNumber));
    CrashWriteLine(Crash().lineSeh);
    WriteCrashDump(signalNumber, info);
    RestartWithMessage();
    DefaultAction(signalNumber);
    // Released only after the signal has been raised again, so a thread waiting to report its own
    // fault cannot start before this one is done.
    ReleaseCrashLock();
}

void OnInterruptSignal(int signalNumber, siginfo_t*, void*)
{
    // The interrupted code may be about to read errno after a failed call, so the handler must
    // leave it as found.
    const int savedErrno = errno;
    // If the signal interrupts this thread's own crash report, the line is dropped, but the
    // termination request is still posted.
    if (AcquireCrashLock())
    {
        CrashWriteLine(signalNumber == SIGINT ? Crash().lineInt : Crash().lineTerm);
        ReleaseCrashLock();
    }
    // The program ends from its event loop, as a close ends it.
    VNTerminationRequest::Post();
    errno = savedErrno;
}

void OnTerminate()
{
    if (AcquireCrashLock())
    {
        CrashWriteLine(Crash().lineTerminate);
        // The lock must be free before abort: with OnFatalSignal installed for SIGABRT, the same
        // thread enters it next and would otherwise take itself for a nested fault and write no
        // dump.
        ReleaseCrashLock();
    }
    std::abort();
}

void InstallCrashAction(int signalNumber, void (*handler)(int, siginfo_t*, void*), int flags)
{
    // The empty mask blocks nothing beyond the handled signal itself, so a different signal can
    // interrupt a handler; the thread check in AcquireCrashLock covers that case.
    struct sigaction action{};
    action.sa_sigaction = handler;
    action.sa_flags = SA_SIGINFO | flags;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(signalNumber, &action, nullptr);
}

void PrepareCrashHandling()
{
    // Must run in normal context, as it allocates, translates and touches the file system. Later
    // changes to the application name, the data folder or the time zone do not reach the prepared
    // values.
    CrashPreparation& crash = Crash();
    if (crash.ready)
        return;
    crash.lineAbort = CrashLine(__LINE__, QStringLiteral("Unexpected abort"));
    crash.lineInt = CrashLine(__LINE__, QStringLiteral("Unexpected int"));
    crash.lineTerm = CrashLine(__LINE__, QStringLiteral("Unexpected term"));
    crash.lineFpe = CrashLine(__LINE__, QStringLiteral("Unexpected fpe"));
    crash.lineIll = CrashLine(__LINE__, QStringLiteral("Unexpected ill"));
    crash.lineSegv = CrashLine(__LINE__, QStringLiteral("Unexpected segv"));
    crash.lineTerminate = CrashLine(__LINE__, QStringLiteral("Terminate"));
    crash.lineSeh = CrashLine(__LINE__, QStringLiteral("Seh"));
    std::string created = CrashLine(__LINE__, QStringLiteral("Minidump was created in file \""));
    // Drops the line break that CrashLine adds, so that WriteCrashDump can append the path, the
    // closing quote and its own line break.
    created.pop_back();
    crash.dumpCreatedPrefix = created;
    crash.dumpFailed = CrashLine(__LINE__, QStringLiteral("MiniDumpWriteDump failed"));
    std::string notCreated = CrashLine(__LINE__, QStringLiteral("Minidum didn't create. file \""));
    notCreated.pop_back();
    crash.dumpNotCreatedPrefix = notCreated;

    const QString dataFolder = VNApplication::GetUserDataFolder();
    const QString dumps = dataFolder + QStringLiteral("/dumps");
    const bool haveDumps = QFileInfo(dumps).isDir() || QDir().mkpath(dumps);
    // If "dumps" cannot be made or is not a folder, dumps go to the data folder itself, and
    // RemoveOldDumps then works there.
    crash.dumpFolder = QFile::encodeName(haveDumps && QFileInfo(dumps).isDir() ? dumps : dataFolder).toStdString();

    crash.dumpHeader = QStringLiteral("Program: %1 %2\nBuild date: %3 %4\n")
                           .arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion(),
                                QLatin1String(__DATE__), QLatin1String(__TIME__))
                           .toStdString();
    crash.utcOffsetSeconds = QDateTime::currentDateTime().offsetFromUtc();

    crash.restartProgram = QFile::encodeName(QCoreApplication::applicationDirPath() + QStringLiteral("/Varnex")).toStdString();
    crash.restartArguments = {crash.restartProgram, "-w",
                              QCoreApplication::translate("VNExceptionHandling", "Unexpected unknown exception.")
                                  .toLocal8Bit()
                                  .toStdString()};
    // The pointers lead into the strings of restartArguments, so that vector must not be changed
    // from here on. execve needs the null pointer at the end of the list.
    for (std::string& argument : crash.restartArguments)
        crash.restartArgv.push_back(&argument[0]);
    crash.restartArgv.push_back(nullptr);

    // The first backtrace loads the unwinder; later ones allocate nothing.
    void* frames[4];
    ::backtrace(frames, 4);
    crash.ready = true;
}

// An alternate stack for the installing thread, so that a stack overflow can
// still be reported.
void InstallCrashStack()
{
    // Static, since the kernel keeps using this memory after the function returns. WriteCrashDump
    // alone holds three 4096-byte texts and 128 frame pointers, over 13000 bytes, so a classic
    // SIGSTKSZ of 8192 would not do.
    static std::vector<char> stack(size_t(SIGSTKSZ) * 16);
    stack_t alternate{};
    alternate.ss_sp = stack.data();
    alternate.ss_size = stack.size();
    ::sigaltstack(&alternate, nullptr);
}
} // namespace

void InstallExceptionHandlers()
{
    // The texts, the stack and the termination pipe come before the first sigaction, because a
    // signal may arrive as soon as its handler is set.
    PrepareCrashHandling();
    InstallCrashStack();
    VNTerminationRequest::Prepare();
    InstallCrashAction(SIGABRT, OnFatalSignal, SA_ONSTACK);
    // SA_RESETHAND makes the handler work once: a second SIGINT ends the program at once if its
    // event loop no longer responds. SA_RESTART lets many interrupted system calls carry on.
    InstallCrashAction(SIGINT, OnInterruptSignal, SA_RESETHAND | SA_RESTART);
    InstallCrashAction(SIGTERM, OnInterruptSignal, SA_RESETHAND | SA_RESTART);
}

void InstallTerminateHandlers()
{
    PrepareCrashHandling();
    std::set_terminate(OnTerminate);
    // SA_ONSTACK takes effect only on a thread with an alternate stack, which
    // InstallExceptionHandlers sets up for its caller; elsewhere the handler runs on the normal
    // stack.
    InstallCrashAction(SIGFPE, OnFatalSignal, SA_ONSTACK);
    InstallCrashAction(SIGILL, OnFatalSignal, SA_ONSTACK);
    InstallCrashAction(SIGSEGV, OnFatalSignal, SA_ONSTACK);
    InstallCrashAction(SIGBUS, OnFatalSignal, SA_ONSTACK);
}
