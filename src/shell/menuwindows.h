#pragma once
// The windows of the main menu that no Part specifies further: the older
// group payment entry and the developer trial upload to the tax authority's
// test endpoint. Each is a window of its own that says what it is for.

namespace kelvos {

// The older group payment entry (window "CsopBefiz"); payments are entered in
// the bank deposit import ("Csoportos befizetések ÚJ!"), which it leads to.
void CSOPBEFIZ();
// Developer trial upload of one invoice to the test endpoint (window "Nav3TestUpload").
void NAV3TESTUPLOAD();
// Status check of a trial upload or of every pending invoice (window "CheckNav3TestUpload").
void CHECKNAV3TESTUPLOAD();
// GETXMLVALUEV3 on a fixed token exchange answer: 0 encodedExchangeToken,
// 1 tokenValidityFrom, 2 tokenValidityTo (of TokenExchangeResponse), 3 funcCode (of result).
void NAVXMLSAMPLE(int which);

}  // namespace kelvos
