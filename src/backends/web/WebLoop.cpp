// The page's one loop: events the page posted, the workers' calls, timer ticks and the
// painting asked for, served on the main stack; between them the loop is suspended
// (Asyncify) until the page posts again or a worker's sleep ends.

#include <emscripten.h>

#include <algorithm>
#include <deque>
#include <utility>

#include "forms/TThread.h"
#include "web/WebForms.h"
#include "web/WebPage.h"
#include "web/WebPeers.h"

namespace {

std::deque<WebForms::Event> queue;
std::function<void(const WebForms::Event&)> unclaimed;
std::function<void()> afterEvent;

}  // namespace

// The page posts every event here; a timer's tick waits at most once in the queue.
extern "C" EMSCRIPTEN_KEEPALIVE void varnok_event(int kind, int target, int a, int b, int c,
                                                  int d) {
  if (kind == WebForms::evTimer || kind == WebForms::evMouseMove || kind == WebForms::evResize) {
    for (WebForms::Event& waiting : queue)
      if (waiting.kind == kind && waiting.target == target) {
        waiting = {kind, target, a, b, c, d};  // the latest position stands
        return;
      }
  }
  queue.push_back({kind, target, a, b, c, d});
}

namespace WebForms {

void SetUnclaimedHandler(std::function<void(const Event&)> handler) {
  unclaimed = std::move(handler);
}

void SetAfterEvent(std::function<void()> hook) { afterEvent = std::move(hook); }

int PageWidth() { return vk_page_width(); }
int PageHeight() { return vk_page_height(); }

void RunUntil(const std::function<bool()>& done) {
  while (!done()) {
    bool served = web_threads::ServeDue(emscripten_get_now());
    if (!queue.empty()) {
      const Event event = queue.front();
      queue.pop_front();
      if (!WebPeers::Dispatch(event) && unclaimed) unclaimed(event);
      served = true;
    }
    TThread::ReapFinishedThreads();
    if (served) {
      if (afterEvent) afterEvent();
      continue;
    }
    WebPeers::PaintInvalidated();
    if (done()) return;
    const double wake = web_threads::NextWake();
    const double now = emscripten_get_now();
    vk_wait(wake < 0 ? -1 : static_cast<int>(std::max(0.0, wake - now)));
  }
}

}  // namespace WebForms
