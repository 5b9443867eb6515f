#include "Runtime/GfxDevice/GLDispatch.h"

GLCallObserver SetGLCallObserver(GLCallObserver observer, void* userData)
{
    GLCallObserver previous = gldispatch::observer;
    gldispatch::observer = observer;
    gldispatch::observerData = userData;
    return previous;
}
