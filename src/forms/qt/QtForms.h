#pragma once
// The Qt back end's own view of the forms framework: the native widget behind a control,
// for the Linux-only parts that work on Qt widgets directly and for tests.

#include <QFont>

#include "forms/Controls.h"
#include "forms/Forms.h"

class QRadioButton;
class QWidget;

// The widget that shows `control`; null once Qt has deleted it.
QWidget* QtWidgetOf(const TControl& control);

// The button of a radio group's item.
QRadioButton* QtRadioButtonOf(const TRadioGroup& group, int index);

// Makes `form` stay above `owner`, a window that is not a form of the framework.
void SetQtOwner(TForm& form, QWidget* owner);

// The Qt font for a font of the framework: the design's faces are stood in for by fonts
// that have every Czech letter.
QFont QtFont(const TFont& font);
