// The ten figure routines, one per menu item. Each draws its whole figure on a freshly
// cleared drawing area and returns; only the current colour and position change.
#pragma once

namespace qv {

void DrawLine1();
void DrawLine2();
void DrawLine3();
void DrawLine4();
void DrawLine5();
void DrawRose();
void DrawDough1();
void DrawDough2();
void DrawMirror();
void DrawFlowers();

}  // namespace qv
