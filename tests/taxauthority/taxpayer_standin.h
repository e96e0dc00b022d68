#pragma once
// The tax authority stand-in of kelvos-sim on a loopback port, with the
// client's settings read from the settings register pointed at it, and a
// customer in its taxpayer register.

#include "data/globals.h"
#include "data/sqlfunc.h"
#include "shell/rendszer.h"
#include "tools/sim/sim.h"

#include <gtest/gtest.h>

namespace kelvos::test {

// Példa Kábel Kft., 24681353-2-02.
inline sim::NavTaxpayer examplePayer()
{
    sim::NavTaxpayer p;
    p.taxpayerId = "24681353";
    p.vatCode = "2";
    p.countyCode = "02";
    p.name = "Példa Kábel Kft.";
    p.postalCode = "7621";
    p.city = "Pécs";
    p.streetName = "Király";
    p.publicPlaceCategory = "utca";
    p.number = "12";
    return p;
}

struct TaxpayerStandIn {
    sim::Sim sim;

    // Starts the stand-in with the given register and points the test settings at it
    // (the main connection must be open: the settings come from the register).
    void start(std::vector<sim::NavTaxpayer> taxpayers = {examplePayer()})
    {
        ASSERT_TRUE(sim.start());
        sim.nav().setTaxpayers(std::move(taxpayers));
        SQL("UPDATE rendszer SET Ertek=" + sqlQuote(sim.baseUrl()) + " WHERE Azonositonev='NavTeszt_NavEndpointURL'");
        G.LDEV = true;
        SETSERVICESETTINGS();
    }
    int taxpayerQueries() { return sim.nav().requestCount("queryTaxpayer"); }
};

}  // namespace kelvos::test
