#pragma once

#include "Settings/SettingsPage.h"

class AppModel;

// The calendar side of the notch: whether events are used, the countdown
// before an event, the progress ring, the announcement sound and the hourly
// chime (each with a play button), calendar colours, the weather on a free
// day, what the open panel shows under the day, and which calendars take
// part. The calendar list follows the calendar model as it changes.
class CalendarSettingsPage : public SettingsPage {
    Q_OBJECT
public:
    explicit CalendarSettingsPage(AppModel &model, QWidget *parent = nullptr);

    // The countdown slider's value: "não" for 0, else the whole minutes
    // followed by "m".
    static QString reminderText(double minutes);
    // What the calendar card says when there is no calendar to list:
    // where calendars go (`folder`, as the user reads it), or that it
    // cannot be read.
    static QString emptyListText(bool authorized, const QString &folder);
};
