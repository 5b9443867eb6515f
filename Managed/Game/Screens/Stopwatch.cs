using System;
using OrvelEngine;

// A throttle for actions that may run once and not in quick succession: CheckInterval is true
// when more than the interval passed since the previous check (every check restarts it), and
// TakeToken is true once per token. Real time follows the kit's wall clock, game time the engine's.
public class Stopwatch
{
    public float interval;
    public int tokens;
    public bool realTime;
    public DateTime lastRealTime;
    public float lastGameTime;

    public Stopwatch(float interval, bool realTime)
    {
        tokens = 1;
        this.interval = interval;
        this.realTime = realTime;
        if (realTime)
            lastRealTime = DateTime.MinValue;
        else
            lastGameTime = Time.time;
    }

    public bool CheckInterval()
    {
        double elapsed;
        if (realTime)
        {
            DateTime now = KitClock.Now;
            elapsed = (now - lastRealTime).TotalSeconds;
            lastRealTime = now;
        }
        else
        {
            float now = Time.time;
            elapsed = now - lastGameTime;
            lastGameTime = now;
        }
        return elapsed > interval;
    }

    public bool TakeToken()
    {
        if (tokens <= 0)
            return false;
        tokens = 0;
        return true;
    }

    public void AddToken()
    {
        ++tokens;
    }
}
