#pragma once
// The framework's message box and the application's title, which captions it.

#include <string>

class TForm;

// The application's title; empty until set.
const std::string& ApplicationTitle();
void SetApplicationTitle(const std::string& title);

// The pointer as an hourglass over every window of the program while `busy`.
void SetBusyCursor(bool busy);

// A modal information box with a single OK button over `owner` (or over nothing),
// captioned with the application's title; "\r" in `text` starts a new line.
void ShowInformationBox(TForm* owner, const std::string& text);

// The framework's error box, captioned with the application's title, over `owner` (or
// over nothing), shown modally until the user closes it.
void ShowErrorBox(TForm* owner, const std::string& message);
