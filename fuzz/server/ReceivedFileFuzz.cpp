// The multipart upload reader as the request handling drives it. The input's first line is the
// request's Content-Type, the rest its body. A file taken is one piece of the body, as large as
// said, under a name the caller accepted, and no file is left behind once the upload is gone.
#include "FuzzSupport.h"
#include "ReceivedFile.h"
#include "SafeName.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>


namespace {

using namespace blockdock::server;
namespace fs = std::filesystem;

// A connection in memory: reads take the request, writes collect the reply.
class MemoryStream final : public httplib::Stream {
public:
    explicit MemoryStream(std::string request) : request_(std::move(request)) {}

    bool is_readable() const override { return true; }
    bool is_writable() const override { return true; }
    ssize_t read(char* ptr, size_t size) override
    {
        const std::size_t n = std::min(size, request_.size() - at_);
        std::copy_n(request_.data() + at_, n, ptr);
        at_ += n;
        return static_cast<ssize_t>(n);
    }
    ssize_t write(const char*, size_t size) override { return static_cast<ssize_t>(size); }
    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        ip = "127.0.0.1";
        port = 1;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override { get_remote_ip_and_port(ip, port); }
    socket_t socket() const override { return INVALID_SOCKET; }

private:
    std::string request_;
    std::size_t at_ = 0;
};

class RequestHandling : public httplib::Server {
public:
    using httplib::Server::process_request;
};

std::string_view currentBody;  // of the request being handled

void CheckTaken(const ReceivedFile& file)
{
    Check(IsSafeName(file.fileName()) && HasDwgExtension(file.fileName()));
    std::ifstream in(file.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Check(bytes.size() == file.size());
    const std::boyer_moore_horspool_searcher searcher(bytes.begin(), bytes.end());
    Check(std::search(currentBody.begin(), currentBody.end(), searcher) != currentBody.end());
}

// cpp-httplib's request handling, one request at a time on the calling thread, with the upload
// route of a block collection.
RequestHandling& Handling()
{
    static RequestHandling* const handling = [] {
        auto* server = new RequestHandling;
        server->Post("/up", [](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
            const auto file = ReceivedFile::Receive(req, reader, ScratchFolder("blockdock-fuzz-upload"), [](const std::string& name) {
                return IsSafeName(name) && HasDwgExtension(name);
            });
            if (file)
                CheckTaken(*file);
            res.set_content(file ? "1" : "3", "text/plain");
        });
        return server;
    }();
    return *handling;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto lineEnd = std::min(input.find('\n'), input.size());
    const std::string_view contentType = input.substr(0, lineEnd);
    currentBody = input.substr(std::min(lineEnd + 1, input.size()));
    if (contentType.find('\r') != std::string_view::npos)
        return 0;
    MemoryStream stream("POST /up HTTP/1.1\r\nContent-Type: " + std::string(contentType) + "\r\nContent-Length: " +
                        std::to_string(currentBody.size()) + "\r\n\r\n" + std::string(currentBody));
    bool closed = false;
    Handling().process_request(stream, true, closed, nullptr);
    std::error_code error;
    Check(fs::is_empty(ScratchFolder("blockdock-fuzz-upload"), error));
    return 0;
}
