#pragma once
// The alerts of the event log: events of any type but "default" and "hidden"
// that nobody has resolved yet.

namespace kelvos {

// The alert check of the desk (when it opens and every 10 seconds): lights
// the main window's picture "image_alert" while an unresolved alert exists,
// puts it out when none does.
void EVENTS_ALERT();

// The open-events window "WinEventsAlert": lists the alerts and lets the user
// mark one resolved; a double-click brings its subscriber up on the desk.
void WINEVENTSALERT();

}  // namespace kelvos
