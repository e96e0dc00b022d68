// Loading the demo database's reported invoices and companies into the stand-in.
#include "nav_demo.h"

#include "nav_detail.h"

#include <fstream>
#include <sstream>

namespace kelvos::sim {

namespace {

// Splits on tabs. getline yields no field after a trailing tab, so one empty field is appended:
// "a\tb\t" gives three fields, and "a\t\tb" gives three as well.
std::vector<std::string> fields(const std::string &line)
{
    std::vector<std::string> out;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t'))
        out.push_back(field);
    if (!line.empty() && line.back() == '\t')
        out.emplace_back();
    return out;
}

// Expects the ten fields of a "T" line, whose count readNavDemo has already checked; field 0 is
// the tag itself.
NavTaxpayer taxpayer(const std::vector<std::string> &f)
{
    NavTaxpayer t;
    t.taxpayerId = f[1];
    t.vatCode = f[2];
    t.countyCode = f[3];
    t.name = f[4];
    t.postalCode = f[5];
    t.city = f[6];
    t.streetName = f[7];
    t.publicPlaceCategory = f[8];
    t.number = f[9];
    return t;
}

// A stored invoice as the processing left it: its status is final, with the
// business validation the database recorded for it.
bool invoice(const std::vector<std::string> &f, NavStoredInvoice &item)
{
    item.invoiceNumber = f[1];
    item.transactionId = f[2];
    item.operation = "CREATE";
    // Status and outcome start out equal, which is the state processingResult treats as final when
    // deciding to include messages.
    item.status = item.outcome = f[3];
    // At most one business message, built from fields 4 to 6 (result code, error code, message)
    // without a tag or value.
    if (!f[4].empty())
        item.business.push_back({f[4], f[5], f[6], {}, {}});
    // A date in field 7 gets a fixed time of day; an empty field takes the current moment instead.
    item.receivedAt = f[7].empty() ? utcTimestamp(nowMillis()) : f[7] + "T09:00:00.000Z";
    item.base64 = f[8];
    const std::optional<std::string> data = base64Decode(f[8]);
    if (!data)
        return false;
    item.data = *data;
    return !item.invoiceNumber.empty() && !item.transactionId.empty();
}

}  // namespace

// Blank lines and lines starting with '#' are skipped but still counted, so the line number in the
// error matches the file. Reading stops at the first malformed line, and entries already read stay
// in data.
bool readNavDemo(const std::string &file, NavDemoData &data, std::string &error)
{
    std::ifstream in(file);
    if (!in) {
        error = "cannot read " + file;
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line.front() == '#')
            continue;
        const std::vector<std::string> f = fields(line);
        NavStoredInvoice item;
        // A line is taken only when both its tag and its field count match. Anything else is
        // malformed, including an invoice line whose base64 does not decode.
        if (f[0] == "T" && f.size() == 10)
            data.taxpayers.push_back(taxpayer(f));
        else if (f[0] == "I" && f.size() == 9 && invoice(f, item))
            data.invoices.push_back(std::move(item));
        else {
            error = file + ":" + std::to_string(number) + ": malformed line";
            return false;
        }
    }
    return true;
}

void NavService::preload(const NavDemoData &demo)
{
    // Everything preloaded is assigned to the first configured user, so config_.users must not be
    // empty.
    const NavUser &user = config_.users.front();
    std::lock_guard lock(mutex_);
    for (const NavTaxpayer &t : demo.taxpayers) {
        bool known = false;
        // Taxpayers are deduplicated by taxpayerId, both against those already held and within the
        // demo data itself.
        for (const NavTaxpayer &existing : taxpayers_)
            known = known || existing.taxpayerId == t.taxpayerId;
        if (!known)
            taxpayers_.push_back(t);
    }
    // Each invoice becomes its own one-item transaction, and an already known transaction id skips
    // the invoice. items records the invoice's position in invoices_, taken just before the push.
    for (NavStoredInvoice item : demo.invoices) {
        if (transactions_.count(item.transactionId) > 0)
            continue;
        item.login = user.login;
        item.taxNumber = user.taxNumber;
        Transaction transaction;
        transaction.id = item.transactionId;
        transaction.login = user.login;
        transaction.taxNumber = user.taxNumber;
        transaction.items.push_back(invoices_.size());
        transactions_[transaction.id] = transaction;
        invoices_.push_back(std::move(item));
    }
}

}  // namespace kelvos::sim
