#pragma once
// Writing the demo data fast: multi-row INSERT statements, sent to the
// server by a thread of their own while the next rows are being generated,
// in transactions of a few dozen statements.

#include "data/connection.h"

#include <QDate>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace kelvos::admin::demo {

class Sink {
public:
    explicit Sink(std::shared_ptr<Connection> connection);
    ~Sink();
    Sink(const Sink &) = delete;
    Sink &operator=(const Sink &) = delete;

    // Queues a statement; waits while the server is several statements behind.
    void push(std::string statement);
    // Waits until every queued statement has run and commits. Returns the
    // first error ("" when none); after an error nothing further is run.
    std::string drain();
    bool failed();

private:
    void work();
    std::shared_ptr<Connection> conn_;
    std::mutex mutex_;
    std::condition_variable cond_;
    std::deque<std::string> queue_;
    bool busy_ = false;
    bool stop_ = false;
    std::string error_;
    int sinceCommit_ = 0;
    bool inTransaction_ = false;
    std::thread thread_;
};

// One table's rows gathered into INSERT statements of up to 1000 rows.
class Batch {
public:
    Batch(Sink &sink, std::string table, std::string columns, std::string suffix = {});
    ~Batch() { flush(); }
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;
    // `row` is a parenthesised value list.
    void add(std::string_view row);
    void flush();
    long rows() const { return total_; }

private:
    Sink &sink_;
    std::string head_;
    std::string suffix_;
    std::string buffer_;
    int count_ = 0;
    long total_ = 0;
};

// A parenthesised value list built column by column.
class Row {
public:
    Row() { text_.reserve(512); text_ += '('; }
    Row &str(std::string_view s);
    Row &strOrNull(std::string_view s) { return s.empty() ? null() : str(s); }
    Row &num(long long n);
    // An amount kept in ten-thousandths (four decimals, exact).
    Row &dec4(long long tenThousandths);
    Row &date(const QDate &d);
    Row &dateTime(const QDate &d, int secondsOfDay);
    Row &null();
    // A literal as it is (an expression or an already formatted value).
    Row &raw(std::string_view s);
    const std::string &done()
    {
        if (!closed_) {
            text_ += ')';
            closed_ = true;
        }
        return text_;
    }

private:
    void sep()
    {
        if (text_.size() > 1)
            text_ += ',';
    }
    std::string text_;
    bool closed_ = false;
};

// Formats of the values above, for use outside rows.
std::string dec4Text(long long tenThousandths);
std::string dateText(const QDate &d);  // yyyy-mm-dd

}  // namespace kelvos::admin::demo
