// The panels the control shows through a cycle. Applying a panel changes
// only the elements it names, each repainted at once; the caller repaints
// the control itself.
#pragma once

#include "generator/surface.h"

namespace generator {

enum class Panel {
  initial,             // at creation: "Initialisation"
  loading,             // during download: "Chargement des documents"
  leaveInitial,        // at each Start
  configuration,       // the batch options, before the first batch object
  leaveConfiguration,  // once the batch options are confirmed
  processing,          // "Traitement en cours"
  end,                 // finTraitement: every element hidden
  result,              // after end, single mode: the three commands
  batchEnd,            // after end, batch mode
};

void applyPanel(Panel panel, Surface& surface);

// The captions the elements get when the control is created.
void setCreationCaptions(Surface& surface);

}  // namespace generator
