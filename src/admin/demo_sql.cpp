/*
 * Sends generated INSERT statements to the server on a worker thread while the caller keeps
 * generating rows. Row builds one parenthesised value list, Batch joins the rows of one table into
 * multi-row INSERT statements and hands each to a Sink, and the Sink's worker runs them inside
 * transactions, committing after every kStatementsPerTransaction statements. push blocks while
 * kQueueLimit statements are waiting, so generation stays only a few statements ahead of the
 * server. drain waits until the queue is empty and the worker is idle, then commits. After the
 * first error, the pending statements are dropped and later pushes are ignored.
 */
#include "admin/demo_sql.h"

#include "data/sqlfunc.h"
#include "platform/text.h"

#include <cstdio>

namespace kelvos::admin::demo {

namespace {
// With statements of about one megabyte each, this caps queued SQL at roughly six megabytes plus
// the statement being run.
constexpr size_t kQueueLimit = 6;
constexpr int kStatementsPerTransaction = 40;
constexpr int kRowsPerStatement = 1000;
constexpr size_t kBytesPerStatement = 1u << 20;
}  // namespace

// thread_ is the last member, so the mutex, queue and flags are constructed before work() starts
// using them.
Sink::Sink(std::shared_ptr<Connection> connection) : conn_(std::move(connection))
{
    thread_ = std::thread([this] { work(); });
}

// Draining first runs everything still queued and commits the open transaction. Only then is the
// worker told to stop, and it returns only once the queue is empty.
Sink::~Sink()
{
    drain();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    cond_.notify_all();
    thread_.join();
}

void Sink::push(std::string statement)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // The error check lets a pusher blocked on a full queue wake up when the worker records a
    // failure. Without it, the pusher would wait forever on a queue that is cleared but never
    // refilled.
    cond_.wait(lock, [this] { return queue_.size() < kQueueLimit || !error_.empty(); });
    if (!error_.empty())
        return;
    queue_.push_back(std::move(statement));
    // One condition variable serves the worker, blocked pushers and drain, so every change wakes
    // all of them.
    cond_.notify_all();
}

std::string Sink::drain()
{
    std::unique_lock<std::mutex> lock(mutex_);
    // busy_ matters because the worker pops a statement before running it. An empty queue alone
    // does not mean the last statement has finished.
    cond_.wait(lock, [this] { return queue_.empty() && !busy_; });
    // This COMMIT runs on the caller's thread. The worker is idle at this point and needs the
    // mutex held here, so the connection is never used from two threads at once. After an error no
    // COMMIT is sent.
    if (inTransaction_ && error_.empty()) {
        Result r = conn_->run("COMMIT");
        if (r.NETERR())
            error_ = r.errorText();
        inTransaction_ = false;
        sinceCommit_ = 0;
    }
    return error_;
}

bool Sink::failed()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return !error_.empty();
}

void Sink::work()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        cond_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        // When stop_ is set but statements remain, the loop keeps running them before returning.
        if (queue_.empty() && stop_)
            return;
        std::string statement = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        const bool skip = !error_.empty();
        // The lock is released while the server works, so push can queue the next statement in the
        // meantime. inTransaction_ and sinceCommit_ are then touched without the lock; drain reads
        // them only while the worker is idle.
        lock.unlock();
        std::string failure;
        if (!skip) {
            if (!inTransaction_) {
                conn_->run("START TRANSACTION");
                inTransaction_ = true;
            }
            Result r = conn_->run(statement);
            // The error text carries the first 300 characters of the failing statement.
            if (r.NETERR())
                failure = r.errorText() + "\n" + utf8Left(statement, 300);
            else if (++sinceCommit_ >= kStatementsPerTransaction) {
                Result c = conn_->run("COMMIT");
                if (c.NETERR())
                    failure = c.errorText();
                inTransaction_ = false;
                sinceCommit_ = 0;
            }
        }
        lock.lock();
        if (!failure.empty() && error_.empty()) {
            error_ = failure;
            // Only the first failure is kept. Clearing the queue drops every statement not yet
            // run.
            queue_.clear();
        }
        busy_ = false;
        cond_.notify_all();
    }
}

Batch::Batch(Sink &sink, std::string table, std::string columns, std::string suffix)
    : sink_(sink), head_("INSERT INTO " + table + " (" + columns + ") VALUES "), suffix_(std::move(suffix))
{
    buffer_.reserve(kBytesPerStatement + 4096);
}

void Batch::add(std::string_view row)
{
    // The first row of a statement starts from the INSERT head; each later row is preceded by a
    // comma.
    if (count_ == 0)
        buffer_ = head_;
    else
        buffer_ += ',';
    buffer_ += row;
    ++count_;
    ++total_;
    // A statement closes at 1000 rows or 1 MiB, whichever comes first. The row that crosses the
    // byte limit stays in the statement, so a statement can slightly exceed it.
    if (count_ >= kRowsPerStatement || buffer_.size() >= kBytesPerStatement)
        flush();
}

void Batch::flush()
{
    if (count_ == 0)
        return;
    buffer_ += suffix_;
    // buffer_ has been moved from, so clear() and reserve() restore a known empty state for the
    // next statement.
    sink_.push(std::move(buffer_));
    buffer_.clear();
    buffer_.reserve(kBytesPerStatement + 4096);
    count_ = 0;
}

Row &Row::str(std::string_view s)
{
    // sep adds a comma before every value except the first, which follows the opening parenthesis.
    sep();
    text_ += '\'';
    text_ += sqlEscape(s);
    text_ += '\'';
    return *this;
}

Row &Row::num(long long n)
{
    sep();
    text_ += std::to_string(n);
    return *this;
}

Row &Row::dec4(long long v)
{
    sep();
    text_ += dec4Text(v);
    return *this;
}

Row &Row::date(const QDate &d)
{
    sep();
    if (!d.isValid()) {
        text_ += "NULL";
        return *this;
    }
    text_ += '\'';
    text_ += dateText(d);
    text_ += '\'';
    return *this;
}

Row &Row::dateTime(const QDate &d, int seconds)
{
    sep();
    if (!d.isValid()) {
        text_ += "NULL";
        return *this;
    }
    char buf[40];
    // The seconds of the day are split into hours, minutes and seconds, with hours wrapped at 24.
    // For example, 9*3600+125 gives '09:02:05'.
    std::snprintf(buf, sizeof buf, "'%s %02d:%02d:%02d'", dateText(d).c_str(), seconds / 3600 % 24,
                  seconds / 60 % 60, seconds % 60);
    text_ += buf;
    return *this;
}

Row &Row::null()
{
    sep();
    text_ += "NULL";
    return *this;
}

Row &Row::raw(std::string_view s)
{
    sep();
    text_ += s;
    return *this;
}

std::string dec4Text(long long v)
{
    const bool negative = v < 0;
    // Negating in unsigned arithmetic avoids overflow for the most negative value. For example,
    // -12345 gives "-1.2345" and 5 gives "0.0005".
    const unsigned long long a = negative ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%s%llu.%04llu", negative ? "-" : "", a / 10000, a % 10000);
    return buf;
}

std::string dateText(const QDate &d)
{
    int y, m, day;
    d.getDate(&y, &m, &day);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, day);
    return buf;
}

}  // namespace kelvos::admin::demo
