// SPDX-License-Identifier: MIT

// Qt's file dialog keeps its state (the folder it showed last, its history, its view) for every
// Qt program of the user in one shared place: on Windows the registry key
// HKEY_CURRENT_USER\Software\QtProject, elsewhere QtProject.conf in the user's configuration
// folder. The program keeps its own folder (qt_folder_memory.h) and writes nothing outside its
// own key, so what a dialog left there is put back as it was once the dialog is gone.
#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

namespace mogurappa {

// Made before a QFileDialog and destroyed after it.
class QtSharedDialogState {
 public:
  QtSharedDialogState();
  ~QtSharedDialogState();
  QtSharedDialogState(const QtSharedDialogState&) = delete;
  QtSharedDialogState& operator=(const QtSharedDialogState&) = delete;

 private:
  bool place_existed_;
  bool group_existed_;
  QMap<QString, QVariant> values_;
};

// The shared place as each system keeps it (qt_shared_dialog_state_win.cpp and _posix.cpp).
bool SharedDialogPlaceExists();
void RemoveSharedDialogPlace();

}  // namespace mogurappa
