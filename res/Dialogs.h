/*
 * Lets Resources.cpp see the dialog templates, which it registers.
 */
#pragma once

#include "platform/Resource.h"

extern const DialogTemplate kDialogTemplates[3];
