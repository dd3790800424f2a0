#include "cli/PasswordPrompt.h"

#include "common/Error.h"

#include <QByteArray>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace fq::cli {

namespace {

void writeAll(int fd, const char* text, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, text, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        text += written;
        size -= static_cast<std::size_t>(written);
    }
}

// The terminal itself, read and written, so the question shows and the
// answer is read even when standard error goes to a file.
class Terminal {
public:
    Terminal() : fd_(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC))
    {
        in_ = fd_ >= 0 ? fd_ : STDIN_FILENO;
        out_ = fd_ >= 0 ? fd_ : STDERR_FILENO;
    }
    ~Terminal()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    int in() const { return in_; }
    int out() const { return out_; }

private:
    int fd_;
    int in_;
    int out_;
};

// Echo off while it lives.
class EchoOff {
public:
    explicit EchoOff(int fd) : fd_(fd), saved_(::tcgetattr(fd, &attributes_) == 0)
    {
        if (!saved_)
            return;
        termios quiet = attributes_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(fd_, TCSAFLUSH, &quiet);
    }
    ~EchoOff()
    {
        if (saved_)
            ::tcsetattr(fd_, TCSANOW, &attributes_);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    int fd_;
    termios attributes_{};
    bool saved_;
};

} // namespace

std::optional<QString> askPasswordOnTerminal(std::stop_token stop)
{
    const Terminal terminal;
    int wake[2] = {-1, -1};
    if (::pipe2(wake, O_CLOEXEC) != 0)
        throw Error("The password could not be asked: no pipe could be made.");
    // A stop wakes the wait below: the terminal must get its echo back before the process ends.
    const std::stop_callback onStop(stop, [&wake] { writeAll(wake[1], "x", 1); });
    QByteArray line;
    bool ended = false;
    bool stopped = false;
    {
        const EchoOff quiet(terminal.in());
        writeAll(terminal.out(), "Password: ", 10);
        while (true) {
            pollfd waits[2] = {{terminal.in(), POLLIN, 0}, {wake[0], POLLIN, 0}};
            if (::poll(waits, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            if (waits[1].revents != 0) {
                stopped = true;
                break;
            }
            char c = 0;
            const ssize_t got = ::read(terminal.in(), &c, 1);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            if (c == '\n' || c == '\r') {
                ended = true;
                break;
            }
            line += c;
        }
    }
    // The line the typed Enter did not echo.
    writeAll(terminal.out(), "\n", 1);
    ::close(wake[0]);
    ::close(wake[1]);
    if (stopped)
        throw Stopped();
    if (!ended && line.isEmpty())
        return std::nullopt;
    return QString::fromLocal8Bit(line);
}

} // namespace fq::cli
