// The five scenes of the show.
#pragma once

#include <cstdint>

#include "resources/texture.h"

void sceneTwisthead(float localTime, float showTime, uint32_t flags, const Texture* target);
void sceneTwirlface(float localTime, float showTime, uint32_t flags, const Texture* target);
void sceneWoodhead(float localTime, float showTime, uint32_t flags, const Texture* target);
void sceneTreehand(float localTime, float showTime, uint32_t flags, const Texture* target);
void sceneAargh(float localTime, float showTime, uint32_t flags, const Texture* target);
