#pragma once
// The desk on a demo database, for the tests that check a window on the demo's data.

#include "admin/demo.h"
#include "tests/desk/szolg_fixture.h"

namespace kelvos::test {

// The desk on the demo's data, the way `./kelvos run` shows it, without the fixture's own subscriber.
class DemoDeskTest : public SzolgTest {
protected:
    void openDeskOnDemo(int subscribers, unsigned seed)
    {
        admin::DemoOptions o;
        o.subscribers = subscribers;
        o.seed = seed;
        admin::DatabaseNames names;
        names.main = db.name();
        ASSERT_EQ(admin::loadDemo({serverSocket(), "root", ""}, names, o), "");
        PultTest::SetUp();
        openDesk();
    }
};

}  // namespace kelvos::test
