using System;
using System.Collections.Generic;
using System.Reflection;
using NUnit.Framework;

namespace GameTests
{
    // The members of the game assembly's classes that other parts of the game build, and the
    // classes they need that do not exist yet. The list only shrinks: a member that is built
    // fails the check below until its line is removed.
    public static class WaitingMembers
    {
        public static readonly string[] Lines =
        {
        };
    }

    [TestFixture]
    public class WaitingMembersTests
    {
        static readonly Assembly Game = typeof(EventDispatcher).Assembly;

        [Test]
        public void EveryListedMemberIsStillMissing()
        {
            List<string> built = new List<string>();
            foreach (string line in WaitingMembers.Lines)
            {
                int dot = line.IndexOf('.');
                string typeName = dot < 0 ? line : line.Substring(0, dot);
                Type type = Game.GetType(typeName);
                if (dot < 0)
                {
                    if (type != null)
                        built.Add(line);
                    continue;
                }
                if (type == null)
                    continue;
                MemberInfo[] found = type.GetMember(line.Substring(dot + 1),
                    BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance | BindingFlags.Static | BindingFlags.DeclaredOnly);
                if (found.Length > 0)
                    built.Add(line);
            }
            Assert.IsEmpty(built, "built now; remove from the waiting list: " + string.Join(", ", built.ToArray()));
        }

        [Test]
        public void TheListHasNoDuplicates()
        {
            HashSet<string> seen = new HashSet<string>();
            foreach (string line in WaitingMembers.Lines)
                Assert.IsTrue(seen.Add(line), line);
        }
    }
}
