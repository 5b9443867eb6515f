#pragma once
// Screen captures asked for by scripts: the request is remembered, taken from the finished frame
// when the shell presents it, and written as a PNG file on the capture writer thread, so the frame
// never waits for the encoder or the disk.
//
// A super-size factor s of 2 or more renders the frame s * s times, each time with every screen
// camera's projection shifted by one sub-pixel step, and interleaves the read-backs into an image
// of s times the window's size (render (j, o) fills the pixels x * s + j, y * s + o). During those
// renders every mip-mapped texture's mip bias is lowered by 1 + log2(s) and the anisotropy limits
// are raised to 16; cameras, biases and limits are put back afterwards.
//
// Threads: requests and captures run on the main thread; the writer thread owns the captured
// image and its path once started, so nothing is shared with it. One job runs at a time: a new
// capture waits for the previous file before it starts the writer again.
//
// The image's size is computed in 64 bits; a capture whose image cannot be had (too large, out of
// memory, read-back refused) logs "Failed to capture screen shot" and is dropped.

// Asks for a capture of the next presented frame, written as a PNG file at `path` (replacing a
// request not yet taken); the super-size factor is clamped to 0..16 (0 and 1: the window's size).
void QueueScreenshot(const char* path, int superSize);
// A capture waits for the next present.
bool HasPendingScreenshot();
// Takes the waiting capture from the bound framebuffer (main thread, at present, with the finished
// frame still in the back buffer); no request: nothing.
void CaptureScreenshotNow();
// Waits until the capture writer has written its file (engine shutdown).
void WaitForScreenshotThread();
