#pragma once
// The accessibility interface of ListingView: its text, selection and caret read and edited by
// offsets into the text as shown, and the factory that gives every ListingView that interface.

#include <QAccessibleInterface>
#include <QString>

class QObject;

namespace corvane::ui {

// Installed once with QAccessible::installFactory; nullptr for anything but a ListingView.
QAccessibleInterface* ListingViewFactory(const QString& key, QObject* object);

}  // namespace corvane::ui
