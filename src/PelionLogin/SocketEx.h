#pragma once
// A blocking IPv4 TCP client socket with time-outs, for the proxy test of the connection
// settings. Every wait is bounded by the current time-out (10 s until connected, 60 s after) and
// can be cut short from another thread with Abort, which makes the waiting call fail at once.
// Failures are raised as CSocketException carrying the text the user sees.

#include <exception>
#include <mutex>
#include <string>

class CSocketException : public std::exception {
public:
    // The text is the message and a line feed, followed by "System Error Detail:" and the detail
    // when there is one.
    CSocketException(const std::string& message, const std::string& detail);
    const char* what() const noexcept override { return m_strText.c_str(); }
    const std::string& GetText() const { return m_strText; }
    // Copies the text into the buffer, cut to fit with its terminating NUL; answers 1.
    int GetErrorMessage(char* buffer, size_t size) const;

private:
    std::string m_strText;
};

class CSocketEx {
public:
    static constexpr int kTimeout = 10000;
    static constexpr int kConnectedTimeout = 60000;

    // Makes the socket, bound to any local address and port 0. A failure is kept as the last
    // error and leaves the socket invalid, so that Connect fails.
    explicit CSocketEx(int timeoutMs = kTimeout, int connectedTimeoutMs = kConnectedTimeout);
    virtual ~CSocketEx();
    CSocketEx(const CSocketEx&) = delete;
    CSocketEx& operator=(const CSocketEx&) = delete;

    // The host is a dotted IPv4 address or a name (its first IPv4 address). On success the
    // time-out becomes the connected one; on failure the socket is closed and the error kept.
    bool Connect(const std::string& host, int port);
    // Sends the whole text or raises "Error sending data".
    void Send(const std::string& text);
    // One byte; false at the end of the stream, on a time-out or an error (the error is kept).
    bool ReadByte(char& byte);
    // The system's text for the last error.
    std::string GetErrorText() const;
    void SetTimeouts(int ms) { m_nTimeout = ms; }
    // From any thread: the current and every later wait of this socket fail at once.
    void Abort();
    int GetLastError() const { return m_nLastError; }

protected:
    // Raises the message with the system text of the last error as detail, when there is one.
    [[noreturn]] void RaiseWithError(const std::string& message) const;

private:
    // Waits until the socket is ready for the events or the wait ends; false on time-out or abort.
    bool Wait(short events);
    void Close();

    int m_hSocket = -1;
    int m_nLastError = 0;
    int m_nTimeout;
    int m_nConnectedTimeout;
    int m_hAbort = -1; // an eventfd that Abort signals
    std::mutex m_abortLock;
    bool m_bAborted = false;
};
