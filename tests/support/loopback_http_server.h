// A tiny HTTP server on 127.0.0.1 (ephemeral port) for the tests of the version check: it answers
// every request with one fixed reply, counts the requests and keeps the last one's text. It
// serves from a thread of its own, waits at most a few seconds for each step, and stops with the
// object.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace quil::test {

class LoopbackHttpServer {
public:
    // status: "200 OK", "404 Not Found", ...; body as sent.
    LoopbackHttpServer(std::string status, std::string body);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // "http://127.0.0.1:PORT/version"; empty when the socket could not be opened.
    std::string url() const { return url_; }
    int requests() const { return requests_; }
    std::string lastRequest() const;

private:
    void Serve();

    std::string reply_;
    std::string url_;
    int listener_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    mutable std::mutex mutex_;
    std::string lastRequest_;
    std::thread thread_;
};

// An address on 127.0.0.1 where nothing listens (a port that was just free).
std::string RefusingLoopbackUrl();

}  // namespace quil::test
