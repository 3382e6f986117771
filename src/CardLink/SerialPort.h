#pragma once
// The reader's serial port: raw 19200 baud 8N1, held exclusively while open.

#include "ByteLink.h"

#include <string>

namespace cardlink {

// "COM<n>" is the device named by CARDLINK_COM<n>, else /dev/ttyS<n-1>; an absolute path is
// used as given; any other name stays as it is.
std::string PortPath(const std::string& name);

class SerialPort final : public ByteLink {
public:
    SerialPort() = default;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;
    ~SerialPort() override { Close(); }

    // 0, or -1 when the port cannot be opened (missing, busy or not a terminal).
    int Open(const std::string& name);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

    int Write(const uint8_t* bytes, size_t count) override;
    bool ReadByte(uint8_t& byte) override;

private:
    int fd_ = -1;
};

} // namespace cardlink
