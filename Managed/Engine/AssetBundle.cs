namespace OrvelEngine
{
    // A downloaded bundle of assets. The engine makes bundles (WWW.assetBundle,
    // AssetBundleCreateRequest.assetBundle); destroying one directly is refused.
    public sealed class AssetBundle : Object
    {
        public AssetBundle()
        {
        }
    }
}
