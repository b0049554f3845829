// The browser build's fixed_clock.cpp: the wall clock that seeds the shuffle stands still
// (the same instant as fixed_clock.cpp and the page's test), so the shuffle's draws are
// the page's own under that test.
Date.now = function () { return 1800000000000; };
