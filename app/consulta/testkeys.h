#pragma once

class QApplication;

// For end-to-end tests: when the environment variable VQTS_CONSULTA_TEST_KEYS
// holds key names separated by commas ("Tab,Down,Return"), they are typed,
// one after another, into the lookup dialog once it is shown, each to the
// widget that has the focus at that moment.
void installTestKeys(QApplication &app);
