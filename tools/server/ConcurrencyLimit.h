#pragma once

#include <atomic>

namespace blockdock::server {

// Lets at most a fixed number of holders work at the same moment. One that finds every place
// taken is turned away at once rather than made to wait, so that it holds no request thread.
class ConcurrencyLimit {
public:
    explicit ConcurrencyLimit(unsigned places) : places_(places) {}
    ConcurrencyLimit(const ConcurrencyLimit&) = delete;
    ConcurrencyLimit& operator=(const ConcurrencyLimit&) = delete;

    // A place, held until destroyed; empty when none was free.
    class Place {
    public:
        Place() = default;
        ~Place() { leave(); }
        Place(Place&& other) noexcept : limit_(other.limit_) { other.limit_ = nullptr; }
        Place& operator=(Place&& other) noexcept
        {
            if (this != &other) {
                leave();
                limit_ = other.limit_;
                other.limit_ = nullptr;
            }
            return *this;
        }
        explicit operator bool() const { return limit_ != nullptr; }

    private:
        friend class ConcurrencyLimit;
        explicit Place(ConcurrencyLimit* limit) : limit_(limit) {}
        void leave()
        {
            if (limit_)
                limit_->taken_.fetch_sub(1);
            limit_ = nullptr;
        }
        ConcurrencyLimit* limit_ = nullptr;
    };

    [[nodiscard]] Place enter()
    {
        unsigned taken = taken_.load();
        do {
            if (taken >= places_)
                return {};
        } while (!taken_.compare_exchange_weak(taken, taken + 1));
        return Place(this);
    }

private:
    const unsigned places_;
    std::atomic<unsigned> taken_{0};
};

}  // namespace blockdock::server
