// Immediate-mode drawing for the few quads and polygons the engine draws by hand: vertices
// given one by one between brixBegin and brixEnd, gathered and drawn as one vertex array.
// The colour and texture coordinates last given before a vertex are its own; what is last
// given stays current afterwards, as in GL's immediate mode.
#pragma once

enum BrixPrimitive { BRIX_TRIANGLES, BRIX_QUADS, BRIX_POLYGON };

void brixBegin(BrixPrimitive primitive);
void brixEnd();
void brixVertex2f(float x, float y);
void brixVertex3f(float x, float y, float z);
// Unit 0's coordinates.
void brixTexCoord2f(float s, float t);
// Unit 0..3's coordinates; any other unit is ignored.
void brixMultiTexCoord2f(int unit, float s, float t);
