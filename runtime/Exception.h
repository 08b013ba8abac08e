/*
 * Declares the exception class lang_Exception, with lang_Throwable as its parent.
 */
#pragma once

#include "runtime/Throwable.h"

KV_EXCEPTION_CLASS(lang_Exception, lang_Throwable);
