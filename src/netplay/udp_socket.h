// A UDP socket for one peer at a time (IPv4), with waits bounded in time.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quil::netplay {

// Resolves "host" to an IPv4 address; false when it cannot be resolved.
bool ResolveHost(const std::string& host, uint16_t port, sockaddr_in& out);
// Splits "host:port" (the port defaults to `defaultPort`); false for an empty host or a bad
// port.
bool SplitHostPort(const std::string& text, uint16_t defaultPort, std::string& host,
                   uint16_t& port);

class UdpSocket {
public:
    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Opens the socket bound to `bindAddress`:`port` (0 = any port); false on failure.
    bool Open(const char* bindAddress = "0.0.0.0", uint16_t port = 0);
    void Close();
    bool open() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    uint16_t localPort() const;

    bool SendTo(const sockaddr_in& to, std::span<const uint8_t> bytes);
    // Ties the socket to one peer: datagrams from others are no longer received, and a closed
    // port at the peer shows as an error of Receive.
    bool Connect(const sockaddr_in& peer);
    bool Send(std::span<const uint8_t> bytes);
    // Waits up to timeoutMs for a datagram; returns its size (0 when none came, -1 on an
    // error such as the peer's port being closed). Longer datagrams are cut to the buffer.
    int Receive(std::vector<uint8_t>& buffer, sockaddr_in& from, int timeoutMs);

private:
    int fd_ = -1;
};

inline bool SameEndpoint(const sockaddr_in& a, const sockaddr_in& b) {
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

}  // namespace quil::netplay
