/*
 * Refuses an empty URL with null before a controller is made, and resumes the paused player
 * whether or not the view disappeared with an animation.
 */
#include "Classes/OrvelAppController/OrvelVideoViewController.h"

#include "Classes/EngineInterface.h"

std::unique_ptr<OrvelVideoViewController> OrvelVideoViewController::initWithContentURL(const std::string& url)
{
    if (url.empty())
        return nullptr;
    auto controller = std::make_unique<OrvelVideoViewController>();
    controller->loadContentURL(url);
    return controller;
}

void OrvelVideoViewController::viewDidDisappear(bool animated)
{
    (void)animated;
    PlayerPauseForShell(false);
}
