#pragma once
// The browser back end of the forms framework (emscripten): the forms as page elements
// (src/backends/web/web_page.js makes and moves them), the board, the preview and the
// forms' own painting in canvases at the page's device pixel ratio. Everything runs on
// the page's one thread: the page's events, timer ticks and a worker's synchronised calls
// wait in one queue that a loop on the main stack serves; modal showings run a loop of
// their own on top of it. Asyncify suspends that loop while the page idles, and each
// TThread runs on a fiber of its own (src/backends/web/WebThread.cpp).

#include <cstdint>
#include <functional>
#include <string>

class TForm;

namespace WebForms {

// The events the page posts (mirrored in web_page.js).
enum EventKind : int {
  evKeyDown = 1,  // a: virtual-key code, b: shift state
  evKeyUp = 2,
  evMouseDown = 3,  // target: element, a: button, b: shift state, c, d: position
  evMouseUp = 4,
  evMouseMove = 5,
  evClick = 6,     // target: a button
  evInput = 7,     // target: an edit, check box, track bar or radio group; a: index or value
  evCloseBox = 8,  // target: a form
  evTimer = 9,     // target: a timer
  evMessageOk = 10,
  evStartChoice = 11,  // a: what the start view asked for
  evStoreLoaded = 12,
  evResize = 13,
  evRepaint = 14,  // target: a form, grid or image whose canvas the browser emptied
};

struct Event {
  int kind;
  int target;
  int a, b, c, d;
};

// Serves the page's events, the workers and the painting until `done` holds; suspends
// while there is nothing to do. Nests (a modal showing inside an event).
void RunUntil(const std::function<bool()>& done);

// What the program's own loop (the start view) wants of events nobody else takes.
void SetUnclaimedHandler(std::function<void(const Event&)> handler);

// Runs after every served event and call: the program keeps its store mirrored.
void SetAfterEvent(std::function<void()> hook);

// The form that takes the keyboard: the last shown of those still showing.
TForm* ActiveForm();

// The page's size in CSS pixels (the forms' logical pixels).
int PageWidth();
int PageHeight();

}  // namespace WebForms

// The workers, served by RunUntil (WebThread.cpp).
namespace web_threads {
// Resumes every worker that is due and runs the calls they handed over; true when any ran.
bool ServeDue(double now);
// When the next sleeping worker wakes (ms of emscripten_get_now); a negative number when
// none sleeps.
double NextWake();
}  // namespace web_threads
