#pragma once

namespace Morvane {

// The small visual behaviours and the opponents' presentation, with the operations that
// buttons and animation events call by name.
void RegisterVisualComponents();

} // namespace Morvane
