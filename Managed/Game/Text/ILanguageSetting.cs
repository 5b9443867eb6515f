// Where the text table keeps the player's language between runs: the game configuration's
// language setting. GetLanguageOrDefault gives the stored language name, or the configuration's
// default word when none is stored; SetLanguage stores a name.
public interface ILanguageSetting
{
    string GetLanguageOrDefault();
    void SetLanguage(string languageName);
}
