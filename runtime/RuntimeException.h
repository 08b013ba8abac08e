/*
 * Declares the exception class lang_RuntimeException, with lang_Exception as its parent.
 */
#pragma once

#include "runtime/Exception.h"

KV_EXCEPTION_CLASS(lang_RuntimeException, lang_Exception);
