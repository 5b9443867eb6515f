using NUnit.Framework;
using OrvelEngine;

namespace GameTests
{
    using OrvelEngineTests;

    // A pack entry's name breaks only between its words: a word wider than the name's wrap width
    // sets the name smaller until it fits, and a name whose words fit keeps the entry's size.
    [TestFixture]
    public class PackEntryNameTests : MadeObjectsFixture
    {
        const float WrapWidth = 20f;

        SpriteText Name(string text)
        {
            SpriteText name = BlockFont.NewText(made);
            name.multiline = true;
            name.SetMaxWidth(WrapWidth);
            name.Text = text;
            return name;
        }

        [TestCase("BBBB A", true)]     // "BBBB" is 28 texels wide at the block font's size
        [TestCase("BBB CC", false)]    // every word within 20
        [TestCase("BBBBBB", true)]
        [TestCase("", false)]
        public void TheLongestWordFitsTheWrapWidthAndTheNameBreaksOnlyBetweenWords(string text, bool smaller)
        {
            SpriteText name = Name(text);
            LevelListItem.FitWords(name, BlockFont.Size);
            Assert.AreEqual(smaller, name.characterSize < BlockFont.Size, "set smaller: " + name.characterSize);
            foreach (string word in text.Split(' '))
                Assert.LessOrEqual(name.GetWidth(word), WrapWidth, word);
            string shown = name.DisplayText ?? "";
            foreach (string line in shown.Split('\n'))
                foreach (string word in line.Split(' '))
                    if (word.Length > 0)
                        Assert.Contains(word, text.Split(' '), "a word cut by the wrap in \"" + shown + "\"");
        }

        [Test]
        public void ANameSetSmallerReturnsToTheEntrysSizeWhenItsNextTextFits()
        {
            SpriteText name = Name("BBBBBB");
            LevelListItem.FitWords(name, BlockFont.Size);
            Assert.Less(name.characterSize, BlockFont.Size);
            name.Text = "AB A";
            LevelListItem.FitWords(name, BlockFont.Size);
            Assert.AreEqual(BlockFont.Size, name.characterSize);
        }
    }
}
