using System;
using OrvelEngine;

// Scripts whose stored fields run into the field walk's limits, for the content program's
// refusals: classes nested nine deep (the walk stores eight levels below a script) and two
// classes that hold each other inline.
[Serializable] public class Nest1 { public Nest2 next = new Nest2(); }
[Serializable] public class Nest2 { public Nest3 next = new Nest3(); }
[Serializable] public class Nest3 { public Nest4 next = new Nest4(); }
[Serializable] public class Nest4 { public Nest5 next = new Nest5(); }
[Serializable] public class Nest5 { public Nest6 next = new Nest6(); }
[Serializable] public class Nest6 { public Nest7 next = new Nest7(); }
[Serializable] public class Nest7 { public Nest8 next = new Nest8(); }
[Serializable] public class Nest8 { public Nest9 next = new Nest9(); }
[Serializable] public class Nest9 { public int leaf; }

public class DeepNest : MonoBehaviour
{
    public Nest1 first = new Nest1();
}

[Serializable] public class Outer { public int count; public Inner inner = new Inner(); }
[Serializable] public class Inner { public int count; public Outer outer; }

public class InlineCycle : MonoBehaviour
{
    public Outer start = new Outer();
}
