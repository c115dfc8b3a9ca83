#pragma once

#include "Platform/Linux/FocusFilesWriter.h"

#include <QString>

#include <memory>

// Writes GNOME's do-not-disturb switch ("org.gnome.desktop.notifications"
// key "show-banners": banners off means do not disturb) as the Focus files
// in `folder`, at once and after each change. The folder is made at once.
// Without that settings schema neither the folder nor the files are made,
// and one warning is logged.
class GSettingsFocusWriter final : public FocusFilesWriter {
public:
    explicit GSettingsFocusWriter(QString folder);
    ~GSettingsFocusWriter() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
