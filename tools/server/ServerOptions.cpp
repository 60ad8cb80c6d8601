/*
 * Turns the program's arguments into a CommandLine: one of three modes, the server settings, the
 * sample shape and at most one error message. Arguments are read left to right. Each option that
 * takes a value pulls the next argument through a shared helper, and numbers go through
 * ParseNumber with a range set per option. The first refused argument ends parsing with line.error
 * set. Rules that join several options are checked only after the loop, so their order on the
 * command line does not matter.
 */
#include "ServerOptions.h"

#include "UserList.h"

#include <charconv>

namespace blockdock::server {
namespace {

// Accepts only text that from_chars consumes whole, so "12x", " 12", "+12" and "" all fail; the
// range is inclusive and checked afterwards, e.g. "0" passes 0 to 65535 but fails 1 to 1024.
bool ParseNumber(const std::string& text, long long low, long long high, long long& value)
{
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    return status == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

bool ParseListen(const std::string& text, ServerOptions& options)
{
    const auto colon = text.rfind(':');
    long long port = 0;
    if (colon == std::string::npos || colon == 0 || !ParseNumber(text.substr(colon + 1), 0, 65535, port))
        return false;
    options.host = text.substr(0, colon);
    options.port = static_cast<int>(port);
    return true;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    CommandLine line;
    // Serve replaces the struct's Help default here; --help and --make-sample change it again.
    line.mode = CommandLine::Mode::Serve;
    bool sampleShape = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the next argument and advances i so the loop skips it; at the end of the list it
        // records which option lacked a value.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                line.error = arg + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        // A range failure quotes the bounds, e.g. "--threads -1" gives "--threads needs a whole
        // number from 1 to 1024".
        auto number = [&](long long low, long long high, long long& out) {
            std::string text;
            if (!value(text))
                return false;
            if (!ParseNumber(text, low, high, out)) {
                line.error = arg + " needs a whole number from " + std::to_string(low) + " to " + std::to_string(high);
                return false;
            }
            return true;
        };
        std::string text;
        long long n = 0;
        // Help ends parsing at once and ignores later arguments, but a refused argument before it
        // has already returned with an error.
        if (arg == "--help" || arg == "-h") {
            line.mode = CommandLine::Mode::Help;
            return line;
        } else if (arg == "--data") {
            if (!value(text))
                return line;
            line.server.dataDir = text;
        } else if (arg == "--listen") {
            if (!value(text))
                return line;
            if (!ParseListen(text, line.server)) {
                line.error = "--listen needs HOST:PORT, for example 127.0.0.1:47615";
                return line;
            }
        } else if (arg == "--public-url") {
            if (!value(text))
                return line;
            while (text.ends_with('/'))
                text.pop_back();
            if (!text.starts_with("http://") && !text.starts_with("https://")) {
                line.error = "--public-url needs an http:// or https:// address";
                return line;
            }
            line.server.publicUrl = text;
        } else if (arg == "--user") {
            UserAccount account;
            if (!value(text))
                return line;
            if (!ParseAccount(text, account)) {
                line.error = "--user needs NUMBER:TOKEN (token: 8 to 128 of A-Z a-z 0-9 - _ . ~)";
                return line;
            }
            // Repeated --user options accumulate in order; they are not compared with each other
            // here.
            line.server.users.push_back(account);
        } else if (arg == "--migration-delay-ms") {
            if (!number(0, 3'600'000, n))
                return line;
            line.server.migrationDelay = std::chrono::milliseconds(n);
        } else if (arg == "--search-nom") {
            // The text is stored as given, without any check.
            if (!value(line.server.searchNom))
                return line;
        } else if (arg == "--search-limit") {
            if (!number(1, 100'000, n))
                return line;
            line.server.searchLimit = static_cast<std::size_t>(n);
        } else if (arg == "--threads") {
            if (!number(1, 1024, n))
                return line;
            line.server.threads = static_cast<unsigned>(n);
        } else if (arg == "--connections-per-address") {
            if (!number(0, 1'000'000, n))
                return line;
            line.server.connectionsPerAddress = static_cast<unsigned>(n);
        } else if (arg == "--log") {
            line.server.log = true;
        } else if (arg == "--make-sample") {
            if (!value(text))
                return line;
            line.mode = CommandLine::Mode::MakeSample;
            line.sample.dir = text;
        } else if (arg == "--libraries" || arg == "--categories" || arg == "--blocks") {
            if (!number(1, 10'000, n))
                return line;
            (arg == "--libraries" ? line.sample.libraries : arg == "--categories" ? line.sample.categories : line.sample.blocks) =
                static_cast<int>(n);
            sampleShape = true;
        } else {
            line.error = "unknown argument " + arg;
            return line;
        }
    }
    // Each shape value is parsed as at least 1, so a zero here means that option was never given;
    // a shape therefore needs all three options.
    if (line.mode == CommandLine::Mode::MakeSample) {
        if (sampleShape && (line.sample.libraries == 0 || line.sample.categories == 0 || line.sample.blocks == 0))
            line.error = "--libraries, --categories and --blocks go together";
    } else if (sampleShape) {
        line.error = "--libraries, --categories and --blocks belong to --make-sample";
    } else if (line.server.dataDir.empty()) {
        line.error = "--data DIR is required";
    }
    return line;
}

// main prints this to standard output for --help, and to standard error after the message when
// arguments are refused.
std::string UsageText()
{
    return R"(Usage:
  blockdock-server --data DIR [--listen HOST:PORT] [options]
  blockdock-server --make-sample DIR [--libraries N --categories N --blocks N]

Serving:
  --data DIR                 data folder: libraries/, ads/, users.txt; the server adds
                             favourites.sqlite, store/, cache/ and tmp/
  --listen HOST:PORT         address to listen on (default 127.0.0.1:47615; port 0 picks one)
  --public-url URL           start of the download addresses in replies
                             (default http://HOST:PORT)
  --user NUMBER:TOKEN        a user besides those of DIR/users.txt (repeatable)
  --migration-delay-ms N     how long "/gallery/lfstatu" answers "1" after a package
                             upload (default 0: the upload answers "success" at once)
  --search-nom TEXT          the nom attribute of search replies (default 1; 0 = download
                             results only on demand)
  --search-limit N           most results per search (default 500)
  --threads N                request threads (default 256); a connection takes one
                             only once its request has arrived
  --connections-per-address N
                             open connections from one client address (default 1024;
                             0: no cap); at the cap a new connection replaces the oldest
                             one still waiting for a request header
  --log                      one line per request on standard error

Sample data:
  --make-sample DIR          write a sample data folder into DIR (must not hold libraries yet)
  --libraries N --categories N --blocks N
                             write a generated tree of that shape instead of the small sample
)";
}

}  // namespace blockdock::server
