using System;
using NUnit.Framework;

namespace GameTests
{
    // The 42 easing curves against a double-precision table computed here from the curves'
    // equations, at the start, the quarters and the end of a pass.
    [TestFixture]
    public class TweenEasingTests
    {
        const double B = 2, C = 3, D = 1.5;
        const double S = 1.70158;

        static double Pow(double x, double n) { return Math.Pow(x, n); }

        static double BounceOut(double t, double b, double c, double d)
        {
            double u = t / d;
            double k = 7.5625;
            if (u < 1 / 2.75) return c * k * u * u + b;
            if (u < 2 / 2.75) return c * (k * (u - 1.5 / 2.75) * (u - 1.5 / 2.75) + 0.75) + b;
            if (u < 2.5 / 2.75) return c * (k * (u - 2.25 / 2.75) * (u - 2.25 / 2.75) + 0.9375) + b;
            return c * (k * (u - 2.625 / 2.75) * (u - 2.625 / 2.75) + 0.984375) + b;
        }

        static double Elastic(bool isIn, double t, double b, double c, double d)
        {
            if (t == 0 || c == 0) return b;
            double u = t / d;
            if (u == 1) return b + c;
            double p = 0.3 * d, s = p / 4;
            if (isIn)
                return -(c * Pow(2, 10 * (u - 1)) * Math.Sin(((u - 1) * d - s) * 2 * Math.PI / p)) + b;
            return c * Pow(2, -10 * u) * Math.Sin((u * d - s) * 2 * Math.PI / p) + c + b;
        }

        // Family f (0 back, 1 bounce, 2 circ, 3 cubic, 4 elastic, 5 expo, 6 quad, 7 quart, 8 quint,
        // 9 sine), half h (0 In, 1 Out).
        static double InOrOut(int f, int h, double t, double b, double c, double d)
        {
            double u = t / d;
            switch (f)
            {
                case 0: return h == 0 ? c * u * u * ((S + 1) * u - S) + b : c * ((u - 1) * (u - 1) * ((S + 1) * (u - 1) + S) + 1) + b;
                case 1: return h == 0 ? c - BounceOut(d - t, 0, c, d) + b : BounceOut(t, b, c, d);
                case 2: return h == 0 ? -c * (Math.Sqrt(1 - u * u) - 1) + b : c * Math.Sqrt(1 - (u - 1) * (u - 1)) + b;
                case 3: return h == 0 ? c * Pow(u, 3) + b : c * (Pow(u - 1, 3) + 1) + b;
                case 4: return Elastic(h == 0, t, b, c, d);
                case 5: return h == 0 ? c * Pow(2, 10 * (u - 1)) + b : c * (1 - Pow(2, -10 * u)) + b;
                case 6: return h == 0 ? c * u * u + b : -c * u * (u - 2) + b;
                case 7: return h == 0 ? c * Pow(u, 4) + b : -c * (Pow(u - 1, 4) - 1) + b;
                case 8: return h == 0 ? c * Pow(u, 5) + b : c * (Pow(u - 1, 5) + 1) + b;
                default: return h == 0 ? -c * Math.Cos(u * Math.PI / 2) + c + b : c * Math.Sin(u * Math.PI / 2) + b;
            }
        }

        static double InOut(int f, double t, double b, double c, double d)
        {
            double v = t / (d / 2);
            switch (f)
            {
                case 0:
                {
                    double s = S * 1.525;
                    if (v < 1) return c / 2 * (v * v * ((s + 1) * v - s)) + b;
                    double w = v - 2;
                    return c / 2 * (w * w * ((s + 1) * w + s) + 2) + b;
                }
                case 1:
                    return t < d / 2 ? (c - BounceOut(d - 2 * t, 0, c, d)) * 0.5 + b : BounceOut(2 * t - d, 0, c, d) * 0.5 + c * 0.5 + b;
                case 2:
                    return v < 1 ? -c / 2 * (Math.Sqrt(1 - v * v) - 1) + b : c / 2 * (Math.Sqrt(1 - (v - 2) * (v - 2)) + 1) + b;
                case 3: return v < 1 ? c / 2 * Pow(v, 3) + b : c / 2 * (Pow(v - 2, 3) + 2) + b;
                case 4:
                {
                    if (t == 0) return b;
                    if (v == 2) return b + c;
                    double p = 0.45 * d, s = p / 4, w = v - 1;
                    if (v < 1) return -0.5 * c * Pow(2, 10 * w) * Math.Sin((w * d - s) * 2 * Math.PI / p) + b;
                    return 0.5 * c * Pow(2, -10 * w) * Math.Sin((w * d - s) * 2 * Math.PI / p) + c + b;
                }
                case 5: return v < 1 ? c / 2 * Pow(2, 10 * (v - 1)) + b : c / 2 * (2 - Pow(2, -10 * (v - 1))) + b;
                case 6: return v < 1 ? c / 2 * v * v + b : -c / 2 * ((v - 1) * (v - 3) - 1) + b;
                case 7: return v < 1 ? c / 2 * Pow(v, 4) + b : -c / 2 * (Pow(v - 2, 4) - 2) + b;
                case 8: return v < 1 ? c / 2 * Pow(v, 5) + b : c / 2 * (Pow(v - 2, 5) + 2) + b;
                default: return -c / 2 * (Math.Cos(Math.PI * t / d) - 1) + b;
            }
        }

        static double Reference(int kind, double t, double b, double c, double d)
        {
            if (kind == 0)
                return c * t / d + b;
            if (kind == 41)
            {
                double u = Math.Max(0, Math.Min(1, t / d));
                return b + c * (Math.Sin(u * Math.PI * (0.2 + 2.5 * u * u * u)) * Pow(1 - u, 2.2) + u) * (1 + 1.2 * (1 - u));
            }
            int family = (kind - 1) / 4, variant = (kind - 1) % 4;
            switch (variant)
            {
                case 0: return InOrOut(family, 0, t, b, c, d);
                case 1: return InOrOut(family, 1, t, b, c, d);
                case 2: return InOut(family, t, b, c, d);
                default:
                    return t < d / 2 ? InOrOut(family, 1, 2 * t, b, c / 2, d) : InOrOut(family, 0, 2 * t - d, b + c / 2, c / 2, d);
            }
        }

        [Test]
        public void EveryCurveMatchesItsEquationAtTheQuarters()
        {
            string[] names = Enum.GetNames(typeof(YqAnimation.EASE_KIND));
            Assert.AreEqual(42, names.Length);
            Assert.AreEqual("Spring", names[41]);
            var failures = new System.Text.StringBuilder();
            for (int kind = 0; kind < 42; ++kind)
            {
                YqInterpolator curve = YqAnimation.PickEasing(kind);
                Assert.AreEqual(names[kind], curve.Method.Name, "PickEasing gives the curve of that name");
                foreach (double t in new[] { 0, D / 4, D / 2, 3 * D / 4, D })
                {
                    double expected = Reference(kind, t, B, C, D);
                    double actual = curve((float)t, (float)B, (float)C, (float)D);
                    if (Math.Abs(expected - actual) > 2e-6 * Math.Max(1, Math.Abs(expected)))
                        failures.AppendFormat(System.Globalization.CultureInfo.InvariantCulture,
                                              "{0} at t={1}: {2} expected {3}\n", names[kind], t, actual, expected);
                }
            }
            Assert.AreEqual("", failures.ToString());
        }

        [Test]
        public void ValuesOutsideTheKindsGiveLinear()
        {
            foreach (int kind in new[] { 42, -1, int.MaxValue })
                Assert.AreEqual("Linear", YqAnimation.PickEasing(kind).Method.Name, kind.ToString());
        }

        [Test]
        public void QuadInOutIsContinuousHalfWay()
        {
            foreach (float d in new[] { 0.1f, 1f, 2.5f, 60f })
            {
                float half = d / 2;
                Assert.AreEqual(2f + 1.5f, YqAnimation.QuadInOut(half, 2f, 3f, d), 1e-5f, "at d/2");
                float below = YqAnimation.QuadInOut(half * 0.9999f, 2f, 3f, d);
                Assert.AreEqual(3.5f, below, 1e-3f, "just below d/2");
            }
        }

        [Test]
        public void ShakeFactorRestsAtBothEndsAndDecays()
        {
            Assert.AreEqual(0f, YqAnimation.ShakeFactor(5f, 0f));
            Assert.AreEqual(0f, YqAnimation.ShakeFactor(5f, 1f));
            double t = 0.075;   // a quarter of the oscillation: the sine is 1
            Assert.AreEqual(5 * Math.Pow(2, -10 * t), YqAnimation.ShakeFactor(5f, (float)t), 1e-4);
            Assert.Less(Math.Abs(YqAnimation.ShakeFactor(1f, 0.975f)), Math.Abs(YqAnimation.ShakeFactor(1f, 0.075f)));
        }

        [Test]
        public void ExpoInHasNoSpecialCaseAtTheStartAndOverloadsTakeTheirConstants()
        {
            Assert.AreEqual(2f + 3f / 1024f, YqAnimation.ExpoIn(0f, 2f, 3f, 1f), 1e-6f);
            Assert.AreEqual(YqAnimation.BackIn(0.3f, 0f, 1f, 1f), YqAnimation.BackIn(0.3f, 0f, 1f, 1f, 1.70158f), 1e-7f);
            Assert.AreNotEqual(YqAnimation.BackIn(0.3f, 0f, 1f, 1f), YqAnimation.BackIn(0.3f, 0f, 1f, 1f, 3f));
            Assert.AreEqual(YqAnimation.ElasticOut(0.3f, 0f, 1f, 1f), YqAnimation.ElasticOut(0.3f, 0f, 1f, 1f, 0f, 0.3f), 1e-6f);
        }
    }
}
