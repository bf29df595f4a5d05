import { ProductMark } from '../shared/ProductMark';
import { SignInForm } from './SignInForm';
import { signInServices, type SignInServices } from './signInServices';

/** The only screen a signed-out user sees: the dark brand panel and the sign-in form. */
export function SignInScreen({ services = signInServices }: { services?: SignInServices }) {
  return (
    <div className="flex h-full w-full bg-white">
      <aside className="relative hidden w-[44%] flex-col justify-between overflow-hidden bg-dark-700 p-10 text-white md:flex">
        <ProductMark size={44} alt="Banterly" />
        <ProductMark
          size={320}
          className="pointer-events-none absolute -right-16 -bottom-16 opacity-10"
        />
        <div className="relative">
          <p className="text-4xl leading-tight font-extrabold">Teamwork, without the noise.</p>
          <p className="mt-3 text-dark-200">Your team and clients, in one calm, organised place.</p>
        </div>
      </aside>
      <main className="flex flex-1 overflow-y-auto">
        <div className="m-auto w-full max-w-[24rem] px-6 py-10">
          <SignInForm services={services} />
        </div>
      </main>
    </div>
  );
}
