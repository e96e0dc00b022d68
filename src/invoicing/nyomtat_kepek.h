#pragma once
// The pictures and texts invoices and slips print with. Each is written with
// a drawing of our own when it is missing, so that a fresh installation
// prints complete pages and an operator can replace any of them with the
// real one; an existing file is found whatever the letter case of its name.

#include <QString>

namespace kelvos {

// The operator's logo in the working folder: "ceges.jpg" for printers,
// "ceges.png" for PDF invoices.
QString cegesLogoKep(bool png = false);
// The TAKSZÖV slip's background "csekk.png" in the working folder.
QString csekkKep();
// The yellow cheque form "sargacsekk_minta.jpg" at the root of the drive.
QString sargaCsekkMintaKep();
// Writes the sample footer texts "SZAMLA.TXT" and "SZAMLA2.TXT" into the
// working folder when they are missing.
void szamlaSzovegekPotlasa();

}  // namespace kelvos
