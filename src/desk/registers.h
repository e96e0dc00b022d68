#pragma once
// The master data registers of menu "TÖRZSEK" and the pickers other forms open.

#include "desk/akciorecept.h"
#include "desk/bank.h"
#include "desk/box.h"
#include "desk/cikk.h"
#include "desk/digits.h"
#include "desk/kozt_tipus.h"
#include "desk/telepules.h"
#include "desk/telszam.h"
#include "desk/utca.h"
